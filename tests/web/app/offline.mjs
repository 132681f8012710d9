// The app installed and offline, in the system's Chromium on a phone's
// screen: the manifest and the service worker are there and Chromium finds
// nothing against installing the app; a meditation downloaded while online
// plays after a start with the network cut; and an update of the app on the
// server is cached whole while the app runs, taken only at the next start,
// and never when the server's files do not match the version it names.
// It changes the served folder, so it runs last.
//
//   node offline.mjs APP_URL APP_DIR OUT_DIR
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { check, failures, launchChromium, phonePage, sleep } from './app_page.mjs';

const url = process.argv[2];
const dir = path.resolve(process.argv[3]);
const out = path.resolve(process.argv[4] ?? '.');
const stamp = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../cmake/web/stamp-service-worker');
fs.mkdirSync(out, { recursive: true });

// The page as the server has it, with a mark a test can read, and its gzip
// copy to match; `stamped` also writes the service worker's new version.
function publish(mark, stamped) {
  const file = path.join(dir, 'index.html');
  const page = fs.readFileSync(file, 'utf8').replace(/<meta name="velunora-test"[^>]*>\n?/, '')
    .replace('<head>\n', `<head>\n<meta name="velunora-test" content="${mark}">\n`);
  fs.writeFileSync(file, page);
  fs.writeFileSync(`${file}.gz`, zlib.gzipSync(page, { level: 9 }));
  if (stamped) execFileSync('bash', [stamp, dir]);
}
const version = () => fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/^const VERSION = '(\w+)'/m)[1];

const browser = await launchChromium(['--autoplay-policy=user-gesture-required']);
const lines = [];
let shots = 0;
const shot = async (page, name) => {
  await sleep(400);
  await page.screenshot({ path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) });
};
try {
  let p = await phonePage(browser);
  const { page } = p;
  await page.goto(url, { waitUntil: 'load' });
  check('first screen', !!(await p.waitLine((l) => /screen (RegistroTutorial|MainMenu)$/.test(l), 30000)), p.screen());

  // Installable: the manifest, the service worker, and Chromium's own check.
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  const data = JSON.parse(manifest.data || '{}');
  check('the manifest is read without errors', manifest.errors.length === 0 && data.display === 'standalone' &&
    data.lang === 'es' && data.orientation === 'portrait', JSON.stringify(manifest.errors));
  // Its state once activated, or nothing after 15 s.
  const worker = await page.evaluate(() => new Promise((resolve) => {
    setTimeout(() => resolve(null), 15000);
    navigator.serviceWorker.ready.then(function poll(r) {
      if (r.active.state !== 'activated') { setTimeout(() => poll(r), 100); return; }
      resolve({ scope: r.scope, script: r.active.scriptURL });
    });
  }));
  check('the service worker runs for the app\'s folder', worker?.scope === url && worker?.script === `${url}sw.js`, JSON.stringify(worker));
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const keys = names.length ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname.split('/').pop()) : [];
    return { names, keys };
  });
  check('one cache holds the app\'s files', cached.names.length === 1 && cached.names[0] === `velunora-${version()}` &&
    ['index.html', 'velunora.js', 'velunora.wasm', 'velunora.data', 'icon-192.png'].every((f) => cached.keys.includes(f)),
    `${cached.names} : ${cached.keys.join(' ')}`);
  let errors = null;
  for (let i = 0; i < 20; i++) {
    errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
    if (errors.length === 0) break;
    await sleep(250);
  }
  check('Chromium finds nothing against installing it', errors.length === 0, JSON.stringify(errors));

  // A theme's meditations downloaded while online.
  if (p.screen() === 'RegistroTutorial') {
    const all = await p.nodes();
    const skip = [...all.keys()].find((k) => /Saltar|Omitir/i.test(k) && all.get(k).active && all.get(k).w > 0);
    if (skip) await p.tap(skip);
    await p.waitLine((l) => l.endsWith('screen MainMenu'), 10000);
  }
  const temas = 'MenuMeditaciones/PanelTemas/Scroll/Contenedor/Tema0';
  const panel = 'MenuMeditaciones/PanelMeditaciones';
  const player = 'MenuMeditaciones/Reproductor';
  await p.waitNode('MainMenu/BtnMeditaciones', 10000);
  await sleep(1500);
  await p.tap('MainMenu/BtnMeditaciones');
  await p.tap(temas);
  await sleep(500);
  await p.tap(`${panel}/BtnAccion`);
  check('the download ends', !!(await p.waitNode(`${panel}/MenuDescarga/BtnAceptar`, 30000)));
  await p.tap(`${panel}/MenuDescarga/BtnAceptar`);
  check('downloaded', (await p.text(`${panel}/BtnAccion/Texto`)) === 'Empezar', await p.text(`${panel}/BtnAccion/Texto`));
  const persisted = await p.waitLine((l) => l.startsWith('velunora: persistent storage'), 3000);
  check('persistent storage was asked for with the download', persisted !== null);
  // The options offer the install the browser offers, and show the room
  // the download takes.
  for (let i = 0; i < 3 && p.screen() !== 'MainMenu'; i++) {
    await page.goBack().catch(() => {});
    await sleep(800);
  }
  await p.tap('MainMenu/BtnOpciones');
  const lista = 'MenuOpciones/Ajustes/Scroll/Lista';
  await p.waitNode(`${lista}/FilaAcercaDe`, 5000);
  await sleep(1000);
  const offered = await page.evaluate(() => !!window.velunoraInstallPrompt);
  check('the options offer the install as the browser does', !!(await p.waitNode(`${lista}/FilaInstalar`, 1000)) === offered,
    `offered by the browser: ${offered}`);
  const used = await p.text(`${lista}/FilaEspacio/Valor`);
  check('and show the storage used', /^\d+(,\d)? (KB|MB|GB)$/.test(used ?? ''), used);
  await shot(page, 'opciones');
  // The data folder reaches IndexedDB a moment after the files are written.
  await sleep(2500);

  // A start with no network: the app, the stored lists and the download.
  await page.setOfflineMode(true);
  p.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  const start = await p.waitLine((l) => /screen (RegistroTutorial|MainMenu)$/.test(l), 30000);
  check('offline, the app starts on the main menu', start?.endsWith('screen MainMenu'), start ?? p.lines.slice(-5).join(' | '));
  check('and the server cannot be reached', await page.evaluate(() => fetch('/api/theme', { cache: 'no-store' }).then(() => false, () => true)));
  await p.waitNode('MainMenu/BtnMeditaciones', 10000);
  await sleep(1500);
  await shot(page, 'sin-red');
  await p.tap('MainMenu/BtnMeditaciones');
  await p.tap(temas);
  await sleep(500);
  check('offline, the download is there', (await p.text(`${panel}/BtnAccion/Texto`)) === 'Empezar', await p.text(`${panel}/BtnAccion/Texto`));
  await p.tap(`${panel}/BtnAccion`);
  await p.waitNode(`${player}/BtnPlay`, 5000);
  const before = await p.text(`${player}/TxtTiempo`);
  await p.tap(`${player}/BtnPlay`);
  await sleep(900);
  const during = await p.text(`${player}/TxtTiempo`);
  check('offline, the meditation plays', before === '00:02' && during !== null && during !== before, `${before} -> ${during}`);
  check('with sound', (await page.evaluate(() => Module.SDL2?.audioContext?.state)) === 'running');
  await shot(page, 'sin-red-tocando');
  await page.setOfflineMode(false);

  // The server gets a new version of the app: cached whole beside the one
  // that runs, taken only at the next start.
  const marked = async (q) => q.page.evaluate(() => document.querySelector('meta[name="velunora-test"]')?.content ?? null);
  const waiting = async (q, ms) => {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(200)) {
      if (await q.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)))) return true;
    }
    return false;
  };
  const old = version();
  // Halfway through an update: the page changed after the version was made.
  publish('a medias', true);
  publish('siguiente', false);
  p.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await p.waitLine((l) => /screen \w+$/.test(l), 30000);
  check('a server halfway through an update installs nothing', !(await waiting(p, 6000)) &&
    (await page.evaluate(() => caches.keys())).join() === `velunora-${old}`, (await page.evaluate(() => caches.keys())).join());
  publish('siguiente', true);
  const next = version();
  p.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await p.waitLine((l) => /screen \w+$/.test(l), 30000);
  check('the update is installed while the app runs', await waiting(p, 20000));
  check('and the app that runs is still the old one', (await marked(p)) === null, await marked(p));
  check('both versions are cached meanwhile', (await page.evaluate(() => caches.keys())).sort().join() ===
    [`velunora-${old}`, `velunora-${next}`].sort().join(), (await page.evaluate(() => caches.keys())).join());
  await page.close();

  // The next start: the new version, from its cache alone.
  p = await phonePage(browser);
  await p.page.setOfflineMode(true);
  await p.page.goto(url, { waitUntil: 'load' });
  const again = await p.waitLine((l) => /screen (RegistroTutorial|MainMenu)$/.test(l), 30000);
  check('the next start runs the new version', (await marked(p)) === 'siguiente' && again?.endsWith('screen MainMenu'),
    `${await marked(p)}, ${again}`);
  check('and the old cache is gone', (await p.page.evaluate(() => caches.keys())).join() === `velunora-${next}`,
    (await p.page.evaluate(() => caches.keys())).join());
  lines.push(...p.lines);
} finally {
  fs.writeFileSync(path.join(out, 'console.txt'), lines.join('\n') + '\n');
  await browser.close();
}
console.log(`web offline and updates: ${failures() ? `${failures()} failed` : 'passed'}`);
process.exit(failures() ? 1 : 0);
