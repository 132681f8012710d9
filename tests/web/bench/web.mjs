// The browser's figures, in Chromium headless on a phone's screen (390x844
// at ratio 3): the first frame of the app against the bare canvas page, each
// load in a fresh profile (nothing cached, an empty IndexedDB), and the main
// menu's frame time (update and draw) against the bare page's clear and
// copy of one full-screen picture.
//
//   node web.mjs BASE_URL RUNS      (BASE_URL/app/ holds the app and bare.html)
// Prints "first APP_MS BARE_MS" per run, then "menu APP_MS BARE_MS".
import puppeteer from 'puppeteer-core';

const base = process.argv[2];
const runs = Number(process.argv[3] ?? 5);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
async function fresh(url, lines = []) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('console', (m) => lines.push(m.text()));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.setCacheEnabled(false);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('velunora-first-frame').length > 0, { timeout: 60000 });
  const ms = await page.evaluate(() => performance.getEntriesByName('velunora-first-frame')[0].startTime);
  return { context, page, ms };
}
try {
  for (let i = 0; i < runs; i++) {
    const app = await fresh(`${base}/app/`);
    await app.context.close();
    const bare = await fresh(`${base}/app/bare.html`);
    await bare.context.close();
    console.log(`first ${app.ms.toFixed(1)} ${bare.ms.toFixed(1)}`);
  }
  // The main menu, past the first run by a tap on its skip button.
  const lines = [];
  const app = await fresh(`${base}/app/`, lines);
  for (const until = Date.now() + 20000; Date.now() < until && !lines.some((l) => l.endsWith('screen RegistroTutorial'));) await sleep(100);
  await sleep(1000);
  await app.page.evaluate(() => Module._velunora_web_dump());
  await sleep(100);
  const skip = lines.map((l) => l.match(/^(\S*BtnSaltar) active @(\d+),(\d+) (\d+)x(\d+)/)).find((m) => m);
  if (skip) await app.page.touchscreen.tap((+skip[2] + skip[4] / 2) / 3, (+skip[3] + skip[5] / 2) / 3);
  // Longer than the 120 frames the app keeps, so they are all the menu's.
  await sleep(4000);
  if (!lines.some((l) => l.endsWith('screen MainMenu'))) throw new Error(`the main menu did not open (${skip ? skip[1] : 'no skip button'}; ${lines.filter((l) => / screen /.test(l)).join(', ')})`);
  const menu = await app.page.evaluate(() => Module._velunora_web_frame_ms());
  const bare = await fresh(`${base}/app/bare.html`);
  await sleep(3000);
  const bareMs = await bare.page.evaluate(() => window.velunoraBareFrameMs());
  console.log(`menu ${menu.toFixed(2)} ${bareMs.toFixed(2)}`);
} finally {
  await browser.close();
}
