// Lighthouse's scores of the app as a phone loads it: its default mobile
// run (a mid-range phone's screen and processor, a slow 4G network,
// simulated), in the system's Chromium, with nothing stored for the site
// first. Prints "lighthouse CATEGORY SCORE" for performance, accessibility
// and best practices, then each audit of theirs that is not passed, and
// leaves the whole report in OUT_DIR.
//
//   node lighthouse.mjs APP_URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
fs.mkdirSync(out, { recursive: true });
const categories = ['performance', 'accessibility', 'best-practices'];

const browser = await puppeteer.launch({
  executablePath: process.env.CHROME_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  const page = await browser.newPage();
  const result = await lighthouse(url, { output: ['json', 'html'], onlyCategories: categories, logLevel: 'error' }, undefined, page);
  fs.writeFileSync(path.join(out, 'lighthouse.json'), result.report[0]);
  fs.writeFileSync(path.join(out, 'lighthouse.html'), result.report[1]);
  const lhr = result.lhr;
  if (lhr.runtimeError) console.log(`lighthouse error ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
  for (const id of categories) console.log(`lighthouse ${id} ${Math.round((lhr.categories[id].score ?? 0) * 100)}`);
  for (const id of categories) {
    for (const ref of lhr.categories[id].auditRefs) {
      const audit = lhr.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 0.9) {
        console.log(`audit ${id} ${ref.id} ${audit.score} ${audit.displayValue ?? ''}`);
      }
    }
  }
} finally {
  await browser.close();
}
