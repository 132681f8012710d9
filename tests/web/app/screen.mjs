// The phone's screen in the browser: the app keeps to the safe area that a
// notch and a home indicator leave (given here as the insets a notched phone
// reports), fills the width it has, and follows a turn of the phone to
// landscape, where it stays a phone's shape, centred.
//
//   node screen.mjs APP_URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { check, failures, launchChromium, phonePage, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
fs.mkdirSync(out, { recursive: true });
const ratio = 3, top = 47, bottom = 34;

const browser = await launchChromium();
try {
  const app = await phonePage(browser, { ratio });
  const { page } = app;
  // What env(safe-area-inset-*) gives on a notched phone held upright.
  await page.evaluateOnNewDocument((t, b) => {
    document.addEventListener('DOMContentLoaded', () => {
      const style = document.createElement('style');
      style.textContent = `#safe-area { padding: ${t}px 0 ${b}px 0 !important; }`;
      document.head.appendChild(style);
    });
  }, top, bottom);
  await page.goto(url, { waitUntil: 'load' });

  // The screen's root node, in CSS pixels, from the app's own dump (its code
  // loads once the page's splash shows, maybe after 'load').
  const root = async () => {
    const all = await app.nodes();
    for (const name of ['RegistroTutorial', 'MainMenu']) {
      const n = all.get(name);
      if (n?.active) return { name, ...n };
    }
    return null;
  };
  const until = Date.now() + 30000;
  let r = null;
  while (!r && Date.now() < until) {
    await sleep(300);
    r = await root();
  }
  if (check('first screen', !!r)) {
    check('upright: below the notch', r.y >= top - 1, `top ${r.y}`);
    check('upright: above the home indicator', r.y + r.h <= 844 - bottom + 1, `bottom ${r.y + r.h}`);
    check('upright: the whole width', Math.abs(r.x) <= 1 && Math.abs(r.w - 390) <= 1, `${r.x} ${r.w}`);
  }
  await page.screenshot({ path: path.join(out, 'upright.png') });

  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  await sleep(1500);
  const canvas = await page.evaluate(() => ({ w: Module.canvas.width, h: Module.canvas.height }));
  check('turned: the canvas follows the screen', canvas.w === 844 * ratio && canvas.h === 390 * ratio, `${canvas.w}x${canvas.h}`);
  r = await root();
  if (check('turned: the screen is still drawn', !!r)) {
    check('turned: within the safe area', r.y >= top - 1 && r.y + r.h <= 390 - bottom + 1, `${r.y}..${r.y + r.h}`);
    check('turned: a phone of 9:16 to 9:21', r.h / r.w >= 16 / 9 - 0.02 && r.h / r.w <= 21 / 9 + 0.02, `${r.w}x${r.h}`);
    check('turned: centred', Math.abs(r.x + r.w / 2 - 422) <= 2, `centre ${r.x + r.w / 2}`);
  }
  await page.screenshot({ path: path.join(out, 'turned.png') });
} finally {
  await browser.close();
}
console.log(`web screen: ${failures() === 0 ? 'all passed' : `${failures()} failed`}`);
process.exit(failures() === 0 ? 0 : 1);
