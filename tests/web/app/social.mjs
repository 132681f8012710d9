// Signing in and sharing in the browser, by touch on a phone's screen. The
// sign-in leaves the app's page for the network's consent page in the same
// tab and comes back with its code: on the first-run screen and on the
// options, each ending where it began with the account connected and what
// was written just before kept; an answer whose state the app never sent,
// and an error answer, are refused with the app's message. Sharing goes to
// the share sheet when the browser has one (a cancel there pays nothing),
// else to the network's share page in a window of its own.
//
//   node social.mjs APP_URL OUT_DIR
import fs from 'node:fs';
import path from 'node:path';
import { check, failures, launchChromium, pageButton, phonePage, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
fs.mkdirSync(out, { recursive: true });

const browser = await launchChromium();
const context = await browser.createBrowserContext();
const app = await phonePage(context);
const { page } = app;
let shots = 0;
const shot = async (name, p = page) => {
  await sleep(400);
  await p.screenshot({ path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) }).catch(() => {});
};
try {
  // The phone's share sheet: it keeps what it was given, and the user
  // shares or cancels as the test says.
  await page.evaluateOnNewDocument(() => {
    window.velunoraShares = [];
    window.velunoraShareAnswer = 'share';
    navigator.share = (data) => {
      window.velunoraShares.push(data);
      return window.velunoraShareAnswer === 'cancel'
        ? Promise.reject(new DOMException('Share canceled', 'AbortError')) : Promise.resolve();
    };
  });

  const lista = 'MenuOpciones/Ajustes/Scroll/Lista';
  const account = async () => {
    const all = await app.nodes();
    return [...all.entries()].filter(([k, v]) => k.startsWith(`${lista}/FilaCuenta/`) && v.active && v.text)
      .map(([, v]) => v.text).join(' | ');
  };
  const feathers = async () => {
    await app.waitNode('MainMenu/Plumas/CantPlumas', 5000);
    return Number(await app.text('MainMenu/Plumas/CantPlumas'));
  };
  // Taps `button`; the tab must go to the network's consent page, whose
  // address is returned.
  const toConsent = async (button) => {
    const going = page.waitForNavigation({ timeout: 15000 }).catch(() => null);
    await app.tap(button);
    await going;
    const at = new URL(page.url());
    check('the tab went to the consent page', at.pathname === '/dialog/oauth', page.url());
    return at;
  };
  // The user picks who to continue as; the tab comes back to the app.
  const consent = async (who) => {
    const b = await pageButton(page, new RegExp(`Continuar como ${who}`));
    if (!check(`the consent page offers ${who}`, !!b)) return;
    await shot('consentimiento');
    const from = app.lines.length;
    const back = page.waitForNavigation({ timeout: 15000 }).catch(() => null);
    await app.tapAt(b.x, b.y);
    await back;
    await app.waitLine((l) => /screen (RegistroTutorial|MenuOpciones|MainMenu)$/.test(l), 30000, from);
  };
  const cleanAddress = () => {
    const q = new URL(page.url()).searchParams;
    return !q.has('code') && !q.has('state') && !q.has('error');
  };

  // The first run: sign in on the registration screen.
  await page.goto(url, { waitUntil: 'load' });
  check('first run', !!(await app.waitLine((l) => l.endsWith('screen RegistroTutorial'), 30000)), app.screen());
  const consentAt = await toConsent('RegistroTutorial/Registro/BtnFacebook');
  const redirect = consentAt.searchParams.get('redirect_uri');
  check('the answer comes back to the app\'s page', redirect === new URL(url).href, redirect);
  check('with a state and an S256 challenge', !!consentAt.searchParams.get('state') &&
    consentAt.searchParams.get('code_challenge_method') === 'S256' && !!consentAt.searchParams.get('code_challenge'));
  await consent('Lucía');
  check('back on the first-run screen', app.screen() === 'RegistroTutorial', app.screen());
  check('the code and the state left the address bar', cleanAddress(), page.url());
  check('the welcome reward shows', !!(await app.waitNode('RegistroTutorial/VentanaMensaje/PopUp/BtnAceptar', 10000)));
  await shot('registro-conectado');
  await app.tap('RegistroTutorial/VentanaMensaje/PopUp/BtnAceptar');
  await app.tap('RegistroTutorial/BtnSaltar');
  await app.waitLine((l) => l.endsWith('screen MainMenu'), 10000);
  const start = await feathers();
  check('the welcome reward was paid', start === 20, start);
  await app.tap('MainMenu/BtnOpciones');
  await app.waitNode(`${lista}/FilaCuenta`, 5000);
  let name = '';
  for (const until = Date.now() + 8000; Date.now() < until && !/Lucía Ferrer/.test(name); await sleep(300)) name = await account();
  check('the options show the account', /Lucía Ferrer/.test(name) && /Desconectarse/.test(name), name);

  // On the options: what is written just before leaving is kept.
  await app.tap(`${lista}/FilaCuenta`);
  check('disconnected', /Conectarse/.test(await account()), await account());
  // A slow storage: each write back to IndexedDB starts a second and a half
  // late, so the switch's write is still pending when the tab would go.
  await page.evaluate(() => {
    const write = FS.syncfs;
    FS.syncfs = (populate, done) => (populate ? write(populate, done) : setTimeout(() => write(populate, done), 1500));
  });
  await app.tap(`${lista}/FilaSonido/SliderSonido`);
  await toConsent(`${lista}/FilaCuenta`);
  await consent('Valentina');
  check('back on the options', app.screen() === 'MenuOpciones', app.screen());
  check('the address bar is clean', cleanAddress(), page.url());
  name = '';
  for (const until = Date.now() + 10000; Date.now() < until && !/Valentina Soler/.test(name); await sleep(300)) name = await account();
  check('signed in on the options: the account shows the user', /Valentina Soler/.test(name) && /Desconectarse/.test(name), name);
  const music = await app.text(`${lista}/FilaSonido/SliderSonido/Texto`);
  check('the music switch turned off just before leaving is still off', music === 'off', music);
  await shot('opciones-conectado');

  // Answers the app must refuse: a state it never sent, and the network's
  // error; each says so and connects nobody.
  const refusals = [
    // The network's real code, for this very sign-in's challenge, with
    // another state beside it.
    { name: 'a state the app never sent', answer: async () => {
      await page.evaluate(() => document.querySelectorAll('input[name=state]').forEach((i) => { i.value = 'forged'; }));
      await consent('Lucía');
    } },
    { name: 'an error answer', answer: async (state) => {
      const from = app.lines.length;
      await page.goto(new URL(`?error=invalid_request&state=${state}`, url).href, { waitUntil: 'load' });
      await app.waitLine((l) => l.endsWith('screen MenuOpciones'), 30000, from);
    } },
  ];
  for (const r of refusals) {
    if (/Desconectarse/.test(await account())) await app.tap(`${lista}/FilaCuenta`);
    const at = await toConsent(`${lista}/FilaCuenta`);
    await r.answer(at.searchParams.get('state'));
    const message = await app.waitNode('MenuOpciones/MensajeLogInRechazado/PopUp/Titulo', 10000);
    check(`${r.name} is refused with the message`, message?.text === 'No se pudo conectar', message?.text);
    check(`${r.name} connects nobody`, /Conectarse/.test(await account()), await account());
    check(`${r.name} leaves the address bar clean`, cleanAddress(), page.url());
    await shot('rechazado');
    await app.tap('MenuOpciones/MensajeLogInRechazado/PopUp/BtnAceptar');
  }
  await toConsent(`${lista}/FilaCuenta`);
  await consent('Mateo');

  // Sharing through the share sheet: a cancel pays nothing, a share pays
  // the day's feathers.
  const shareMessage = async () => {
    const n = await app.waitNode('MenuOpciones/MensajePopUp/PopUp/Titulo', 5000);
    return n?.text ?? null;
  };
  await page.evaluate(() => { window.velunoraShareAnswer = 'cancel'; });
  await app.tap(`${lista}/OpcionCompartir`);
  await sleep(1500);
  check('a cancelled share shows nothing', !(app.shown((await app.nodes()).get('MenuOpciones/MensajePopUp'))));
  await page.evaluate(() => { window.velunoraShareAnswer = 'share'; });
  await app.tap(`${lista}/OpcionCompartir`);
  check('a share pays', await shareMessage() === '¡Gracias por Compartir!', await shareMessage());
  const shares = await page.evaluate(() => window.velunoraShares);
  check('the share sheet gets the app\'s title, text and page', shares.length === 2 &&
    shares.every((s) => s.title === 'Velunora' && s.text === 'Descripcion Velunora' && /^https?:\/\//.test(s.url)), JSON.stringify(shares));
  await shot('compartido');
  await app.tap('MenuOpciones/MensajePopUp/PopUp/BtnAceptar');

  // Without a share sheet: the network's share page in its own window.
  await page.evaluate(() => Object.defineProperty(navigator, 'share', { value: undefined, configurable: true }));
  const opened = context.waitForTarget((t) => t.url().includes('/dialog/share'), { timeout: 10000 }).catch(() => null);
  await app.tap(`${lista}/OpcionCompartir`);
  const target = await opened;
  const sharePage = target ? await target.page() : null;
  if (check('without a share sheet the network\'s share page opens', !!sharePage)) {
    const href = new URL(target.url()).searchParams.get('href');
    check('it shares the app\'s page', /^https?:\/\//.test(href ?? ''), href);
    // Another page's answer, with a state the app never sent, is not taken.
    await page.evaluate(() => window.postMessage({ velunoraDialog: 'forged', query: '?post_id=1&state=forged' }, location.origin));
    await sleep(1000);
    check('a forged answer is not the share\'s', !app.shown((await app.nodes()).get('MenuOpciones/MensajePopUp')));
    const b = await pageButton(sharePage, /Publicar/);
    await shot('pagina-compartir', sharePage);
    if (check('the share page', !!b)) await sharePage.touchscreen.tap(b.x, b.y);
    // Shared once already today: thanked, not paid again.
    check('its answer comes back to the app', await shareMessage() === '¡Gracias por compartir!', await shareMessage());
  }
  await app.tap('MenuOpciones/MensajePopUp/PopUp/BtnAceptar');
  await page.goBack().catch(() => {});
  await app.waitLine((l) => l.endsWith('screen MainMenu'), 5000, app.lines.length - 30);
  const end = await feathers();
  check('one share paid its 10 feathers', end === start + 10, `${start} -> ${end}`);
} finally {
  fs.writeFileSync(path.join(out, 'console.txt'), app.lines.join('\n') + '\n');
  await browser.close();
}
console.log(`web social: ${failures() ? `${failures()} failed` : 'passed'}`);
process.exit(failures() ? 1 : 0);
