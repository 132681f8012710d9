// The app's automation scripts in the browser: APP_URL?script=NAME runs the
// script from the page's own origin; its dump lines and errors come on the
// console, its pictures land in the page's file system. A script that ends
// well, one that fails, and one from another origin, which must not run.
//
//   node script.mjs APP_URL OUT_DIR    (APP_URL's folder holds camino.script and fallo.script)
import fs from 'node:fs';
import path from 'node:path';
import { check, failures, launchChromium, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
fs.mkdirSync(out, { recursive: true });
// A script's taps are not the user's gestures, which the browser wants
// before it lets a page sound; here it need not wait for one.
const browser = await launchChromium(['--autoplay-policy=no-user-gesture-required']);
// A fresh profile each time; the lines of the console until the script ends.
async function run(script, ms) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(`${url}?script=${encodeURIComponent(script)}`, { waitUntil: 'load' });
  for (const until = Date.now() + ms; Date.now() < until && !lines.some((l) => l.startsWith('script finished')); ) await sleep(100);
  return { context, page, lines };
}
try {
  const good = await run('camino.script', 60000);
  fs.writeFileSync(path.join(out, 'camino.txt'), good.lines.join('\n') + '\n');
  check('a script walks the road', good.lines.includes('script finished with status 0'), good.lines.filter((l) => /^script/.test(l)).join('; '));
  check('its dump is on the console', good.lines.some((l) => /^MenuMeditaciones\/VentanaLevelUp\/BtnCerrar active @\d+,\d+ \d+x\d+/.test(l)));
  for (const name of ['1_temas.png', '2_reproductor.png']) {
    const png = await good.page.evaluate((f) => { try { return Array.from(FS.readFile('/' + f)); } catch (e) { return null; } }, name);
    const ok = png !== null && png.length > 1000 && png[1] === 0x50 && png[2] === 0x4e && png[3] === 0x47;
    check(`its picture ${name}`, ok, png ? `${png.length} bytes` : 'none');
    if (ok) fs.writeFileSync(path.join(out, name), Buffer.from(png));
  }
  await good.context.close();

  const bad = await run('fallo.script', 30000);
  check('a failing script says why', bad.lines.some((l) => /^script line 4: .*Otra cosa/.test(l)), bad.lines.filter((l) => /^script/.test(l)).join('; '));
  check('and ends with status 1', bad.lines.includes('script finished with status 1'));
  await bad.context.close();

  const foreign = await run('http://example.invalid/camino.script', 8000);
  check('a script from another origin is refused', foreign.lines.some((l) => /the script must come from/.test(l)) &&
    !foreign.lines.some((l) => l.startsWith('script finished')));
  await foreign.context.close();
} finally {
  await browser.close();
}
console.log(`web scripts: ${failures() ? `${failures()} failed` : 'passed'}`);
process.exit(failures() ? 1 : 0);
