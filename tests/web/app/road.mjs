// The browser build's road, by touch alone, in the system's Chromium on a
// phone's screen: the first run, skip, the main menu, the themes from the
// server, a theme's download with its progress, the player with sound and
// its countdown, the rewards, a message won by winding the sphere, the
// levels, the options with the reminder settings; then a reload that must
// keep the feathers, the level, the download and the settings. Taps land
// where the app's own node dump (on the console) says a node is. A picture
// of each step goes to OUT_DIR, with the page's console.
//
//   node road.mjs APP_URL OUT_DIR [WIDTHxHEIGHTxRATIO]
import fs from 'node:fs';
import path from 'node:path';
import { check, failures, launchChromium, phonePage, sleep } from './app_page.mjs';

const url = process.argv[2];
const out = path.resolve(process.argv[3] ?? '.');
const [width, height, ratio] = (process.argv[4] ?? '390x844x3').split('x').map(Number);
fs.mkdirSync(out, { recursive: true });

const browser = await launchChromium(['--autoplay-policy=user-gesture-required']);
let lines = [];
try {
  // A phone's user who said yes to the reminders' notifications.
  await browser.defaultBrowserContext().overridePermissions(new URL(url).origin, ['notifications']);
  const app = await phonePage(browser, { width, height, ratio });
  const { page, waitLine, screen, nodes, node, waitNode, text } = app;
  lines = app.lines;
  const tap = async (p, ms = 5000) => {
    const ok = await app.tap(p, ms);
    check(`tap ${p}`, ok, ok ? '' : 'not shown');
    return ok;
  };
  // A finger that winds around the node's centre, counter-clockwise on screen.
  const circle = async (p, radius, turns, ms) => {
    const n = await waitNode(p, 3000);
    if (!check(`wind ${p}`, !!n)) return;
    const cx = n.x + n.w / 2, cy = n.y + n.h / 2;
    const steps = Math.ceil(turns * 24);
    await page.touchscreen.touchStart(cx + radius, cy);
    for (let i = 1; i <= steps; i++) {
      const a = (i / steps) * turns * 2 * Math.PI;
      await page.touchscreen.touchMove(cx + radius * Math.cos(a), cy - radius * Math.sin(a));
      await sleep(ms / steps);
    }
    await page.touchscreen.touchEnd();
  };
  let shots = 0;
  const shot = async (name) => {
    await sleep(400);
    await page.screenshot({ path: path.join(out, `${String(++shots).padStart(2, '0')}-${name}.png`) });
  };
  const audioState = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');

  const temas = 'MenuMeditaciones/PanelTemas';
  const panel = 'MenuMeditaciones/PanelMeditaciones';
  const player = 'MenuMeditaciones/Reproductor';

  await page.goto(url, { waitUntil: 'load' });
  const first = await waitLine((l) => /screen (RegistroTutorial|MainMenu)$/.test(l), 30000);
  check('first screen', first !== null, screen());
  await sleep(1500);
  await shot('primera');

  if (screen() === 'RegistroTutorial') {
    const all = await nodes();
    const skip = [...all.keys()].find((k) => /Saltar|Omitir/i.test(k) && all.get(k).active && all.get(k).w > 0);
    if (check('a way past the first run', !!skip, skip)) await tap(skip);
    await waitLine((l) => l.endsWith('screen MainMenu'), 10000);
  }
  check('main menu', screen() === 'MainMenu', screen());
  await waitNode('MainMenu/BtnMeditaciones', 5000);
  await sleep(2000);
  await shot('menu-principal');
  const menuTexts = async () => {
    const all = await nodes();
    return [...all.entries()].filter(([k, v]) => k.startsWith('MainMenu/') && v.active && v.text !== null)
      .map(([k, v]) => `${k}=${v.text}`).sort().join('|');
  };

  // Themes, synced from the server, and the first theme's download.
  await tap('MainMenu/BtnMeditaciones');
  check('themes', !!(await waitNode(`${temas}/Scroll/Contenedor/Tema0`, 5000)));
  await sleep(1500);
  await shot('temas');
  await tap(`${temas}/Scroll/Contenedor/Tema0`);
  await sleep(500);
  check('a theme to download', (await text(`${panel}/BtnAccion/Texto`)) === 'Descargar', await text(`${panel}/BtnAccion/Texto`));
  await shot('tema');
  await tap(`${panel}/BtnAccion`);
  const counts = new Set();
  let done = null;
  for (const until = Date.now() + 30000; Date.now() < until && !done;) {
    const all = await nodes();
    const c = all.get(`${panel}/MenuDescarga/TxtContador`);
    if (c?.active && c.text) counts.add(c.text);
    const ok = all.get(`${panel}/MenuDescarga/BtnAceptar`);
    if (ok?.active && ok.w > 0) done = ok;
  }
  check('the download ends', !!done, [...counts].join(', '));
  check('the download shows its progress', counts.size >= 1 && [...counts].at(-1) === 'Descargando... 5/5', [...counts].join(', '));
  await shot('descarga');
  await tap(`${panel}/MenuDescarga/BtnAceptar`);
  check('downloaded', (await text(`${panel}/BtnAccion/Texto`)) === 'Empezar', await text(`${panel}/BtnAccion/Texto`));

  // The player: sound through Web Audio and a countdown that moves.
  await tap(`${panel}/BtnAccion`);
  await waitNode(`${player}/BtnPlay`, 5000);
  const before = await text(`${player}/TxtTiempo`);
  check('the player shows the length', before === '00:02', before);
  await shot('reproductor');
  await tap(`${player}/BtnPlay`);
  await sleep(900);
  const during = await text(`${player}/TxtTiempo`);
  check('the countdown moves', during !== null && during !== before, `${before} -> ${during}`);
  const audio = await audioState();
  check('the audio context runs', audio === 'running', audio);
  await shot('tocando');

  // The rewards, then the message the day's first meditation gives.
  const levelup = 'MenuMeditaciones/VentanaLevelUp';
  const diaria = 'MenuMeditaciones/VentanaRecompensaDiaria';
  check('the level-up reward', !!(await waitNode(`${levelup}/BtnCerrar`, 15000)));
  check('level 2', (await text(`${levelup}/PopUp/Titulo`)) === '¡Nivel 2 alcanzado!', await text(`${levelup}/PopUp/Titulo`));
  await sleep(1200);
  await shot('nivel');
  await tap(`${levelup}/BtnCerrar`);
  check('the daily reward', !!(await waitNode(`${diaria}/BtnIrMensajes`, 3000)));
  await sleep(1200);
  await shot('recompensa');
  await tap(`${diaria}/BtnIrMensajes`);
  await sleep(500);
  check('messages', screen() === 'MensajeAngelical', screen());
  const m = 'MensajeAngelical';
  const buy = await node(`${m}/CompraMensaje/Tarjeta/BtnComprar`);
  if (buy?.active && buy.w > 0) await tap(`${m}/CompraMensaje/Tarjeta/BtnComprar`);
  await waitNode(`${m}/Esfera/AreaToque`, 3000);
  await shot('esfera');
  await circle(`${m}/Esfera/AreaToque`, 60, 8, 2500);
  check('the sphere gives a message', !!(await waitNode(`${m}/VistaMensaje/Tarjeta/BtnCerrar`, 4000)));
  await sleep(800);
  await shot('mensaje');
  await tap(`${m}/VistaMensaje/Tarjeta/BtnCerrar`);
  await tap(`${m}/BtnRegresar`);
  await waitLine((l) => l.endsWith('screen MainMenu'), 5000, lines.length - 50);

  // The levels, then the options' reminder settings (signing in and sharing
  // have social.mjs).
  await tap('MainMenu/BtnNiveles');
  check('levels', !!(await waitNode('Niveles/Scroll/Contenedor/Nivel1', 5000)));
  await sleep(1000);
  await shot('niveles');
  await tap('Niveles/BtnRegresar');
  await tap('MainMenu/BtnOpciones');
  const lista = 'MenuOpciones/Ajustes/Scroll/Lista';
  check('options', !!(await waitNode(`${lista}/FilaRecordatorio`, 5000)));
  await sleep(800);
  await shot('opciones');
  await tap(`${lista}/FilaRecordatorio`);
  const rec = 'MenuOpciones/VentanasInformativas/Ventanas/Recordatorio';
  // The panel slides in first.
  await sleep(800);
  // On from the start: off, then on again.
  const sliderText = () => text(`${rec}/Activar/SliderRecordatorio/Texto`);
  check('the reminder starts on', (await sliderText()) === 'on', await sliderText());
  await tap(`${rec}/Activar/SliderRecordatorio`);
  await sleep(600);
  check('the reminder goes off', (await sliderText()) === 'off', await sliderText());
  await tap(`${rec}/Activar/SliderRecordatorio`);
  await sleep(600);
  check('and on again', (await sliderText()) === 'on', await sliderText());
  // Monday off, Saturday on.
  await tap(`${rec}/DiasRecordatorio/Lunes`);
  await tap(`${rec}/DiasRecordatorio/Sabado`);
  await sleep(500);
  await shot('recordatorio');
  const reminderState = async () => {
    const all = await nodes();
    return [...all.entries()].filter(([k, v]) => k.startsWith(`${rec}/`) && v.active && v.text !== null)
      .map(([k, v]) => `${k}=${v.text}`).sort().join('|');
  };
  const reminderBefore = await reminderState();
  await tap(`${rec}/BtnGuardar`);
  await page.goBack().catch(() => {});
  await sleep(800);

  // Back to the main menu: each back closes what is on top (a reward, then the options).
  for (let i = 0; i < 4 && screen() !== 'MainMenu'; i++) {
    await page.goBack().catch(() => {});
    await sleep(800);
  }
  await waitNode('MainMenu/Plumas/CantPlumas', 3000);
  await sleep(1500);
  const menuBefore = await menuTexts();
  await shot('menu-despues');

  // A reload keeps it all: IndexedDB holds the preferences and the audio.
  await sleep(1000);
  lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  const again = await waitLine((l) => /screen (RegistroTutorial|MainMenu)$/.test(l), 30000);
  check('a reload opens on the main menu', again?.endsWith('screen MainMenu'), again ?? 'no screen');
  await waitNode('MainMenu/BtnMeditaciones', 5000);
  await sleep(2000);
  const menuAfter = await menuTexts();
  check('a reload keeps the feathers and the level', menuAfter === menuBefore, `${menuBefore} / ${menuAfter}`);
  await shot('recargado');
  await tap('MainMenu/BtnMeditaciones');
  await tap(`${temas}/Scroll/Contenedor/Tema0`);
  await sleep(500);
  check('a reload keeps the download', (await text(`${panel}/BtnAccion/Texto`)) === 'Empezar', await text(`${panel}/BtnAccion/Texto`));
  await page.goBack().catch(() => {});
  await sleep(500);
  await page.goBack().catch(() => {});
  await waitLine((l) => l.endsWith('screen MainMenu'), 5000);
  await tap('MainMenu/BtnOpciones');
  await tap(`${lista}/FilaRecordatorio`);
  await sleep(800);
  const reminderAfter = await reminderState();
  check('a reload keeps the reminder settings', reminderAfter === reminderBefore, `${reminderBefore} / ${reminderAfter}`);
} finally {
  fs.writeFileSync(path.join(out, 'console.txt'), lines.join('\n') + '\n');
  await browser.close();
}
console.log(`web road ${width}x${height}: ${failures() ? `${failures()} failed` : 'passed'}`);
process.exit(failures() ? 1 : 0);
