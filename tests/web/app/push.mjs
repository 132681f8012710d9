// Reminders pushed by the app's server, as the service worker (sw-push.js)
// takes them in Chromium: a push delivered through the DevTools protocol is
// shown as the reminder, with its title, text and icon, when no page of the
// app is open; with the app's page open and in front the worker shows
// nothing and hands it to the page, which shows it through the
// Notifications API. And the page's side: setting the reminders subscribes
// with the server's key and PUTs the subscription and times to the real
// server; switching them off, or a refused permission, DELETEs it and
// unsubscribes (the browser's push service is a stand-in here: headless
// Chromium has none to reach).
//
//   node push.mjs APP_URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { check, failures, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
const chromium = process.env.CHROMIUM ?? '/usr/bin/chromium';
fs.mkdirSync(out, { recursive: true });
const origin = new URL(url).origin;

async function until(what, seconds = 5) {
  for (let i = 0; i < seconds * 20; ++i) {
    const v = await what();
    if (v) return v;
    await sleep(50);
  }
  return null;
}

const reminder = { title: '¡Es tiempo de meditar!', body: 'Tus Ángeles esperan por ti.', icon: 'logo.svg', tag: 'velunora-recordatorio' };
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
const lines = [];
try {
  await browser.defaultBrowserContext().overridePermissions(origin, ['notifications']);
  const page = await browser.newPage();
  page.on('console', (msg) => lines.push(msg.text()));
  const cdp = await page.createCDPSession();
  const registrations = new Map();
  cdp.on('ServiceWorker.workerRegistrationUpdated', (e) => {
    for (const r of e.registrations) if (!r.isDeleted) registrations.set(r.scopeURL, r.registrationId);
  });
  await cdp.send('ServiceWorker.enable');
  await page.goto(new URL('push-prueba.html', url).href, { waitUntil: 'load' });
  await page.evaluate(() => window.ready);
  const registrationId = await until(() => registrations.get(new URL('./', url).href));
  if (!check('the worker is registered for the app', !!registrationId, [...registrations.keys()].join(' '))) {
    throw new Error('no registration');
  }
  const worker = await (await browser.waitForTarget((t) => t.type() === 'service_worker')).worker();
  const notifications = () =>
    worker.evaluate(() => self.registration.getNotifications().then((list) =>
      list.map((n) => ({ title: n.title, body: n.body, icon: n.icon, tag: n.tag }))));
  const push = (data) => cdp.send('ServiceWorker.deliverPushMessage', { origin, registrationId, data: JSON.stringify(data) });

  // The page's subscription, with a stand-in of the browser's push service.
  await page.evaluate(() => {
    window.calls = [];
    const fetched = window.fetch.bind(window);
    window.fetch = (url, options = {}) => {
      calls.push({ url: String(url), method: options.method || 'GET', body: options.body ? JSON.parse(options.body) : null });
      return fetched(url, options);
    };
    window.current = null;
    window.subscribed = [];
    const make = (key) => ({
      endpoint: 'https://push.example.net/send/prueba', options: { applicationServerKey: key.buffer },
      toJSON() { return { endpoint: this.endpoint, expirationTime: null,
        keys: { p256dh: 'BCVxsr7N_eNgVRqvHtD0zTZsEc6-VV-JvLexhqUzORcxaOzi6-AYWXvTBHm4bjyPjs7Vd8pZGH6SRpkNtoIAiw4', auth: 'BTBZMqHH6r4Tts7J_aSIgg' } }; },
      unsubscribe() { window.current = null; return Promise.resolve(true); },
    });
    PushManager.prototype.getSubscription = () => Promise.resolve(window.current);
    PushManager.prototype.subscribe = (options) => {
      subscribed.push({ userVisibleOnly: options.userVisibleOnly, key: Array.from(new Uint8Array(options.applicationServerKey)) });
      window.current = make(new Uint8Array(options.applicationServerKey));
      return Promise.resolve(window.current);
    };
  });
  const key = await page.evaluate((o) => fetch(o + '/api/push/key').then((r) => r.json()), origin);
  const keyBytes = [...Buffer.from(key.publicKey, 'base64url')];
  // UTC-5 all year: the offset the server counts the times in.
  await page.emulateTimezone('America/Bogota');
  const sync = (plan) => page.evaluate((p, o) => { calls.length = 0; return velunoraPush.sync(p, o); }, plan, origin);
  let result = await sync({ days: [1, 3], hour: 9, minute: 5 });
  const put = (await page.evaluate(() => calls)).find((c) => c.method === 'PUT');
  const made = await page.evaluate(() => subscribed);
  check('setting reminders subscribes with the server\'s key, for visible notifications',
    made.length === 1 && made[0].userVisibleOnly === true && JSON.stringify(made[0].key) === JSON.stringify(keyBytes),
    JSON.stringify(made));
  const offset = -300;
  check('and the server takes the subscription with the times', result === 'subscribed' && put &&
    put.url === `${origin}/api/push/subscription` && put.body.subscription.endpoint === 'https://push.example.net/send/prueba' &&
    JSON.stringify(put.body.reminders) === JSON.stringify({ days: [1, 3], hour: 9, minute: 5, utcOffsetMinutes: offset }),
    `${result} ${JSON.stringify(put)}`);
  result = await sync({ days: [1, 3], hour: 9, minute: 5 });
  check('the same times again send nothing', result === 'unchanged', result);
  result = await sync({ days: [], hour: 9, minute: 5 });
  let del = (await page.evaluate(() => calls)).find((c) => c.method === 'DELETE');
  check('switched off, the server is told to drop it and the browser unsubscribes',
    result === 'dropped' && del && del.body.endpoint === 'https://push.example.net/send/prueba' &&
    (await page.evaluate(() => window.current)) === null, `${result} ${JSON.stringify(del)}`);
  await sync({ days: [0], hour: 7, minute: 0 });
  await page.evaluate(() => { Notification.permission = 'denied'; });
  result = await sync({ days: [0], hour: 7, minute: 0 });
  del = (await page.evaluate(() => calls)).find((c) => c.method === 'DELETE');
  check('permission refused drops it too', result === 'dropped' && !!del, result);
  await page.evaluate(() => { Notification.permission = 'granted'; });

  // The app in front: the page shows it, the worker does not.
  await page.bringToFront();
  await page.evaluate(() => window.focus());
  await push(reminder);
  const shown = await until(() => page.evaluate(() => window.shown.length && window.shown));
  check('in front, the page shows the reminder itself', shown && shown.length === 1 && shown[0].title === reminder.title &&
    shown[0].body === reminder.body, JSON.stringify(shown));
  await sleep(300);
  check('and the worker shows none', (await notifications()).length === 0, JSON.stringify(await notifications()));

  // No page of the app open: the worker shows it.
  await page.goto(`${origin}/api/message`, { waitUntil: 'load' });
  await push(reminder);
  const list = await until(async () => { const l = await notifications(); return l.length ? l : null; });
  check('with the app closed, the worker shows the reminder', list && list.length === 1, JSON.stringify(list));
  if (list && list.length) {
    check('with its title and text', list[0].title === reminder.title && list[0].body === reminder.body, JSON.stringify(list[0]));
    check('and the app\'s icon', list[0].icon === new URL('logo.svg', url).href, list[0].icon);
    check('under the reminders\' one tag', list[0].tag === reminder.tag, list[0].tag);
  }
  // A second reminder replaces the first rather than piling up.
  await push(reminder);
  await sleep(500);
  check('a second push leaves one notification', (await notifications()).length === 1);
} catch (e) {
  check('the push test ran', false, e.message);
} finally {
  fs.writeFileSync(path.join(out, 'console.txt'), lines.join('\n') + '\n');
  await browser.close();
}
process.exit(failures() ? 1 : 0);
