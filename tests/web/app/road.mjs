// Opens the browser build in the system's Chromium on a phone-sized touch
// screen, walks from the first screen to the main menu and the themes by
// tapping where the app's node dump says the controls are, and saves a
// picture of each screen.
//
//   node screens.mjs APP_URL OUT_DIR     (APP_URL: http://127.0.0.1:PORT/app/)
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
fs.mkdirSync(out, { recursive: true });

let failed = 0;
function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ` (${detail})` : ''}`);
}

const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', (msg) => {
    lines.push(msg.text());
    if (process.env.VERBOSE) console.log(`  console: ${msg.text()}`);
  });
  page.on('pageerror', (err) => {
    lines.push(`pageerror: ${err.message}`);
    console.log(`  pageerror: ${err.message}`);
  });
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const waitLine = async (pred, ms) => {
    const until = Date.now() + ms;
    while (Date.now() < until) {
      const l = lines.find(pred);
      if (l) return l;
      await sleep(100);
    }
    return null;
  };
  const screen = () => lines.filter((l) => l.includes('screen ')).map((l) => l.replace(/.*screen /, '')).at(-1);
  // The live nodes, from the app's own dump: path -> rectangle in CSS pixels.
  const nodes = async () => {
    const start = lines.length;
    await page.evaluate(() => Module._velunora_web_dump());
    await sleep(50);
    const dpr = await page.evaluate(() => window.devicePixelRatio);
    const map = new Map();
    for (const l of lines.slice(start)) {
      const m = l.match(/^(\S+) (active|inactive) @(-?[\d.]+),(-?[\d.]+) ([\d.]+)x([\d.]+)/);
      if (m) map.set(m[1], { active: m[2] === 'active', x: +m[3], y: +m[4], w: +m[5], h: +m[6], dpr });
    }
    return map;
  };
  const tap = async (name) => {
    const all = await nodes();
    const n = all.get(name);
    if (!n) return false;
    await page.touchscreen.tap((n.x + n.w / 2) / n.dpr, (n.y + n.h / 2) / n.dpr);
    return true;
  };
  const shot = async (name) => {
    await sleep(300);
    await page.screenshot({ path: path.join(out, `${name}.png`) });
  };

  await page.goto(url, { waitUntil: 'load' });
  const first = await waitLine((l) => /screen (RegistroTutorial|MainMenu)/.test(l), 30000);
  check('first screen', first !== null, screen());
  await sleep(1500);
  await shot('1-first');

  if (screen() === 'RegistroTutorial') {
    const all = await nodes();
    const skip = [...all.keys()].find((k) => /Saltar|Omitir|Skip/i.test(k) && all.get(k).active);
    check('a way past the first run', !!skip, skip);
    if (skip) await tap(skip);
    await waitLine((l) => l.endsWith('screen MainMenu'), 10000);
  }
  check('main menu', screen() === 'MainMenu', screen());
  await sleep(2500);
  await shot('2-main-menu');

  const menu = await nodes();
  const themes = [...menu.keys()].find((k) => /BtnMeditaciones$/.test(k));
  check('themes button', !!themes, themes);
  if (themes) {
    await tap(themes);
    const shown = await waitLine((l) => /screen (?!MainMenu|Splash|RegistroTutorial)/.test(l), 10000);
    check('themes screen', shown !== null, screen());
    await sleep(2500);
    await shot('3-themes');
    // The browser's back gesture is the app's back button.
    await page.goBack().catch(() => {});
    await sleep(1500);
    check('back returns to the main menu', screen() === 'MainMenu', screen());
    await shot('4-back');
  }
  // Taps were gestures: the page let the audio context run, and the
  // menu's music plays.
  const audio = await page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  check('audio runs after a tap', audio === 'running', audio);

  // Escape is the back button too.
  if (themes) {
    await tap(themes);
    await waitLine((l) => l.endsWith('screen MenuMeditaciones') && lines.filter((x) => x.endsWith('screen MenuMeditaciones')).length > 1, 10000);
    await sleep(1000);
    await page.keyboard.press('Escape');
    await sleep(1500);
    check('Escape returns to the main menu', screen() === 'MainMenu', screen());
  }

  // The first run is over for good: after a reload, the preferences come
  // back from IndexedDB and the app opens on the main menu.
  await sleep(1000);
  lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  const again = await waitLine((l) => /screen (RegistroTutorial|MainMenu)/.test(l), 30000);
  check('a reload keeps the preferences', again?.endsWith('screen MainMenu'), again ?? 'no screen');
  await sleep(1500);
  await shot('5-reloaded');
  fs.writeFileSync(path.join(out, 'console.txt'), lines.join('\n') + '\n');
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
