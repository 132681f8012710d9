// What the browser tests share: their checks, the system's Chromium, and the
// app in a page seen through its own node dump: the console's lines (kept
// across the page's navigations), the live nodes with their rectangles in CSS
// pixels, and a finger that taps at their centres.
import puppeteer from 'puppeteer-core';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let failed = 0;
// One line per check; the test's exit status counts the failed ones.
export function check(name, ok, detail = '') {
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail !== '' ? ` (${detail})` : ''}`);
  return ok;
}
export const failures = () => failed;

// Headless, drawing in software; `extra` adds to the flags (the autoplay policy).
export function launchChromium(extra = []) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', ...extra],
  });
}

// A new page of `browser` (or of a browser context) with a phone's touch
// screen, and the app's view of it.
export async function phonePage(browser, { width = 390, height = 844, ratio = 3 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  return { page, ...appPage(page, ratio) };
}

export function appPage(page, ratio) {
  const lines = [];
  page.on('console', (msg) => {
    lines.push(msg.text());
    if (process.env.VERBOSE) console.log(`  console: ${msg.text()}`);
  });
  page.on('pageerror', (err) => {
    lines.push(`pageerror: ${err.message}`);
    console.log(`  pageerror: ${err.message}`);
  });
  const waitLine = async (pred, ms, from = 0) => {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(100)) {
      const l = lines.slice(from).find(pred);
      if (l) return l;
    }
    return null;
  };
  const screen = () => lines.filter((l) => / screen \w+$|^screen \w+$/.test(l)).map((l) => l.replace(/.*screen /, '')).at(-1);
  const nodes = async () => {
    const start = lines.length;
    // Between pages there is no app to ask.
    if (!(await page.evaluate(() => typeof Module !== 'undefined' && !!Module._velunora_web_dump && (Module._velunora_web_dump(), true)).catch(() => false))) return new Map();
    await sleep(30);
    const map = new Map();
    for (const l of lines.slice(start)) {
      const m = l.match(/^(\S+) (active|inactive) @(-?\d+),(-?\d+) (\d+)x(\d+)(?: "((?:[^"\\]|\\.)*)")?$/);
      if (!m) continue;
      const text = m[7] === undefined ? null : m[7].replace(/\\n/g, '\n').replace(/\\(["\\])/g, '$1');
      map.set(m[1], { active: m[2] === 'active', x: +m[3] / ratio, y: +m[4] / ratio, w: +m[5] / ratio, h: +m[6] / ratio, text });
    }
    return map;
  };
  const node = async (p) => (await nodes()).get(p);
  const shown = (n) => !!n && n.active && n.w > 0 && n.h > 0;
  const waitNode = async (p, ms) => {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(150)) {
      const n = await node(p);
      if (shown(n)) return n;
    }
    return null;
  };
  const text = async (p) => (await node(p))?.text ?? null;
  // A finger that stays down for a moment, as a real tap does.
  const tapAt = async (x, y) => {
    await page.touchscreen.touchStart(x, y);
    await sleep(80);
    await page.touchscreen.touchEnd();
    await sleep(250);
  };
  // False when the node is not shown.
  const tap = async (p, ms = 5000) => {
    const n = await waitNode(p, ms);
    if (n) await tapAt(n.x + n.w / 2, n.y + n.h / 2);
    return !!n;
  };
  return { lines, waitLine, screen, nodes, node, shown, waitNode, text, tap, tapAt };
}

// The centre of the first button of a web page (the network's) whose text
// matches, for a finger there.
export async function pageButton(page, pattern) {
  await page.waitForSelector('form button', { timeout: 10000 }).catch(() => {});
  return page.evaluate((source) => {
    const b = [...document.querySelectorAll('form button')].find((e) => new RegExp(source).test(e.textContent));
    if (!b) return null;
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, text: b.textContent };
  }, pattern.source).catch(() => null);
}
