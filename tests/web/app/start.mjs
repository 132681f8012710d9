// The app's start in the browser: from the splash to the first-run screen,
// nothing the app draws makes the page wait for the GPU to catch up (WebGL's
// framebuffer-completeness check is such a wait, tens of milliseconds each in
// a slow phone's start), no audio output is opened before a sound is wanted
// (an AudioContext waits on the browser's audio service), and the screens are
// still drawn.
//
//   node start.mjs APP_URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { check, failures, launchChromium, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
fs.mkdirSync(out, { recursive: true });


const browser = await launchChromium();
try {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (msg) => lines.push(msg.text()));
  // Counts the checks that reach the browser's WebGL, and the audio outputs.
  await page.evaluateOnNewDocument(() => {
    window.audioContexts = 0;
    const Audio = window.AudioContext;
    window.AudioContext = class extends Audio {
      constructor(...args) {
        super(...args);
        window.audioContexts++;
      }
    };
    window.framebufferChecks = 0;
    for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
      const check = proto.checkFramebufferStatus;
      proto.checkFramebufferStatus = function(target) {
        window.framebufferChecks++;
        return check.call(this, target);
      };
    }
  });
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(url, { waitUntil: 'load' });

  // The first-run screen comes after the splash; its node, from the app's dump.
  let shown = false;
  const until = Date.now() + 30000;
  while (!shown && Date.now() < until) {
    await sleep(300);
    const start = lines.length;
    // Before the code has started, the dump is not there yet.
    await page.evaluate(() => { try { Module._velunora_web_dump(); } catch (e) {} });
    await sleep(50);
    shown = lines.slice(start).some((l) => /^(RegistroTutorial|MainMenu) active @/.test(l));
  }
  check('the splash, then the first-run screen', shown);
  const drawn = await page.evaluate(() => Module._velunora_web_frame_ms() > 0);
  check('frames were drawn', drawn);
  const checks = await page.evaluate(() => window.framebufferChecks);
  check('no framebuffer check waited for the GPU', checks === 0, `${checks} checks`);
  const contexts = await page.evaluate(() => window.audioContexts);
  check('no audio output opened at the start', contexts === 0, `${contexts} AudioContext`);
  await page.screenshot({ path: path.join(out, 'first-run.png') });
} finally {
  await browser.close();
}
console.log(`web start: ${failures() === 0 ? 'all passed' : `${failures()} failed`}`);
process.exit(failures() === 0 ? 0 : 1);
