// A phone's page of the app for the browser tests: its console lines, the
// app's nodes from its own dump (rectangles in CSS pixels), and a finger that
// taps at their centres.
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function phonePage(browser, { width = 390, height = 844, ratio = 3 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  const lines = [];
  page.on('console', (msg) => {
    lines.push(msg.text());
    if (process.env.VERBOSE) console.log(`  console: ${msg.text()}`);
  });
  page.on('pageerror', (err) => lines.push(`pageerror: ${err.message}`));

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
    await page.evaluate(() => window.Module?._velunora_web_dump?.());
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
  const waitNode = async (p, ms) => {
    for (const until = Date.now() + ms; Date.now() < until; await sleep(150)) {
      const n = await node(p);
      if (n && n.active && n.w > 0 && n.h > 0) return n;
    }
    return null;
  };
  const text = async (p) => (await node(p))?.text ?? null;
  // A finger stays down for a moment, as a real tap does. False when the
  // node is not shown.
  const tap = async (p, ms = 5000) => {
    const n = await waitNode(p, ms);
    if (!n) return false;
    await page.touchscreen.touchStart(n.x + n.w / 2, n.y + n.h / 2);
    await sleep(80);
    await page.touchscreen.touchEnd();
    await sleep(250);
    return true;
  };
  return { page, lines, waitLine, screen, nodes, node, waitNode, text, tap };
}
