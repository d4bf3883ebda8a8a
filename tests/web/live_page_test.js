// The web page on its real clock in headless Chromium:
// - where the browser lets sound play at once, the run starts with no start
//   screen and the music comes out of the AudioWorklet, not silent;
// - Ctrl+C at the intro ends the run with "^C" on screen and exit code 255,
//   shown on the page, with no file offered;
// - where the browser holds sound back until a gesture, the page opens with
//   its start screen, and the key that starts the run is no key for the
//   program (the intro still waits for its Enter);
// - on a touch screen the bar's buttons are keys, and a tap on the picture
//   brings up the on-screen keyboard, whose typing reaches the form.
//
//   node live_page_test.js --site DIR
'use strict';

const fs = require('fs');
const path = require('path');
const {Browser, serve} = require('./browser.js');

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

async function soundAndCtrlC(server) {
  const browser = new Browser(['--autoplay-policy=no-user-gesture-required']);
  try {
    const page = await browser.newPage();
    await page.navigate(server.url);
    await page.until('window.korvane && korvane.started', 20000, 'the run to start');
    check(!(await page.evaluate('korvane.startScreen')), 'a start screen where sound may play');
    // The intro's fade-in takes 3.75 s after 3.75 s of black; the music
    // starts with it.
    await page.until('korvane.waits > 0', 20000, 'the intro to wait for Enter');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const peak = await page.evaluate('korvane.soundPeak');
    check(peak > 0.01, `the worklet played at a peak of ${peak}, silent`);
    await page.press('c', {ctrl: true});
    await page.until('korvane.ended', 10000, 'Ctrl+C to end the run');
    const end = await page.evaluate(`({code: korvane.exitCode, screen: korvane.screenText(),
      shown: document.getElementById('exit-code').textContent,
      offered: !document.getElementById('download').hidden})`);
    check(end.code === 255, `Ctrl+C ended the run with ${end.code}`);
    check(end.shown === 'exit code 255', `the page shows "${end.shown}"`);
    check(!end.offered, 'a file is offered after Ctrl+C');
    check(/\^C/.test(end.screen), `no ^C on the last screen:\n${end.screen}`);
  } finally {
    await browser.close();
  }
}

async function startScreen(server) {
  // Chromium's own policy for a page opened by hand: sound after a gesture.
  const browser = new Browser(['--autoplay-policy=document-user-activation-required']);
  try {
    const page = await browser.newPage();
    await page.navigate(server.url);
    await page.until('window.korvane && korvane.startScreen', 10000, 'the start screen');
    const shown = await page.evaluate(`(() => { const s = document.getElementById('start');
      return !s.hidden && s.textContent; })()`);
    check(shown === 'click or press a key', `the start screen shows ${JSON.stringify(shown)}`);
    check(!(await page.evaluate('korvane.started')), 'the run started behind the start screen');
    await page.press('Enter');
    await page.until('korvane.started', 10000, 'the key to start the run');
    await page.until('korvane.waits > 0', 20000, 'the intro to wait for Enter');
    await new Promise((resolve) => setTimeout(resolve, 300));
    const intro = await page.evaluate('korvane.waits === 1 && korvane.screenText()');
    check(intro && /smash enter/.test(intro), 'the start screen\'s key went to the program');
  } finally {
    await browser.close();
  }
}

async function touchScreen(server) {
  const browser = new Browser();
  try {
    const page = await browser.newPage({width: 412, height: 915, scale: 2.625, touch: true});
    await page.navigate(server.url + '?clock=step');
    let waits = 0;
    const idle = async (what) => {
      await page.until(`korvane.waits > ${waits}`, 20000, what);
      waits = await page.evaluate('korvane.waits');
    };
    await idle('the intro to wait for Enter');
    check(await page.evaluate("!document.getElementById('touch-bar').hidden"), 'no touch bar');
    await page.tap('[data-code="Enter"]');
    await idle('the title screen');
    await page.tap('[data-code="ArrowDown"]');
    await idle('the menu to move');
    await page.tap('[data-code="Enter"]');
    await idle('the ASCII form');
    await page.tap('#screen');
    check(await page.evaluate("document.activeElement.id === 'typing'"),
          'a tap on the picture leaves the on-screen keyboard closed');
    // What an on-screen keyboard types: text into the focused input.
    await page.send('Input.insertText', {text: 'Zorx'});
    await idle('the typed text');
    await page.tap('[data-code="Backspace"]');
    await idle('the Backspace');
    const screen = await page.evaluate('korvane.screenText()');
    check(/ascii artist application/.test(screen), `not the ASCII form:\n${screen}`);
    check(/\[Zor /.test(screen), `the alias typed on the touch screen is not "Zor":\n${screen}`);
  } finally {
    await browser.close();
  }
}

async function main() {
  const args = process.argv.slice(2);
  const site = args[args.indexOf('--site') + 1];
  if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
    throw new Error('usage: live_page_test.js --site DIR (with index.html: run make web)');
  }
  const server = await serve(path.resolve(site));
  try {
    await Promise.all([soundAndCtrlC(server), startScreen(server), touchScreen(server)]);
  } finally {
    await server.close();
  }
  if (failures.length > 0) {
    console.error(`the live page: ${failures.length} failures`);
    for (const failure of failures) console.error('- ' + failure);
    process.exit(1);
  }
  console.log('the live page: sound, start screen, Ctrl+C and the touch screen as they should be');
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
