// Loads the smoke build in the system's Chromium on a phone-sized screen,
// clicks for sound, reloads to see the database kept its row, and reads the
// program's "SMOKE" lines off the console.
//
//   node run.mjs BUILD_DIR [SCREENSHOT.png]
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const root = path.resolve(process.argv[2] ?? '.');
const screenshot = process.argv[3] ?? path.join(root, 'smoke.png');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(root, name === '/' ? 'index.html' : name);
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  // Root in a container has no user namespaces for the sandbox.
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const lines = [];
  const waiters = [];
  page.on('console', (msg) => {
    const text = msg.text();
    lines.push(text);
    if (process.env.SMOKE_VERBOSE) console.log(`  console: ${text}`);
    for (const w of [...waiters]) if (text.startsWith(w.prefix)) w.resolve(text);
  });
  page.on('pageerror', (err) => lines.push(`pageerror: ${err.message}`));
  const waitFor = (prefix, ms) =>
    lines.find((l) => l.startsWith(prefix)) ??
    new Promise((resolve) => {
      const w = { prefix, resolve };
      waiters.push(w);
      setTimeout(() => resolve(null), ms);
    });
  const result = (name) => lines.filter((l) => l.startsWith(`SMOKE ${name} `)).at(-1);

  await page.goto(url, { waitUntil: 'load' });
  check('page ready', (await waitFor('SMOKE listo', 30000)) !== null);
  for (const name of ['sdl', 'excepcion', 'expat', 'svg', 'texto', 'mp3', 'sqlite', 'guardado']) {
    const line = result(name);
    check(name, line?.startsWith(`SMOKE ${name} ok`), line ?? 'no line');
  }
  check('audio waits for a gesture',
    (await page.evaluate(() => Module.SDL2?.audioContext?.state)) === 'suspended');

  // A mouse click counts as the user's gesture; a bare touchstart would not.
  await page.click('#canvas');
  const audio = await waitFor('SMOKE audio ', 15000);
  check('audio', audio?.startsWith('SMOKE audio ok'), audio ?? 'no line');
  await page.screenshot({ path: screenshot });

  // The row written before the reload must come back from IndexedDB.
  lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await waitFor('SMOKE listo', 30000);
  const again = result('sqlite');
  check('sqlite keeps its rows across loads', again?.startsWith('SMOKE sqlite ok filas=2'), again ?? 'no line');
  const errors = lines.filter((l) => l.startsWith('pageerror') || l.includes('FALLO'));
  check('no page errors', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
console.log(`web smoke: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
