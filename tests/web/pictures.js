// Screenshots of the web page in headless Chromium, the way a visitor sees
// it: the start screen, then every screen of a run (intro, title, form half
// filled in, the end with the download), on a desktop at 1x and 2x and on a
// phone's touch screen; and the README's picture of the page.
//
//   node tests/web/pictures.js --site build-web/site --out DIR [--readme docs/screens/web.png]
'use strict';

const fs = require('fs');
const path = require('path');
const {Browser, serve} = require('./browser.js');

const kViews = [
  {name: '1x', width: 1280, height: 800, scale: 1},
  {name: '2x', width: 1280, height: 800, scale: 2},
  {name: 'touch', width: 412, height: 915, scale: 2.625, touch: true},
];

async function run(server, view, out, readme) {
  const shot = (page, screen) => page.screenshot(path.join(out, `${screen}-${view.name}.png`));
  {
    const browser = new Browser(['--autoplay-policy=document-user-activation-required']);
    try {
      const page = await browser.newPage(view);
      await page.navigate(server.url);
      await page.until('window.korvane && korvane.startScreen', 10000, 'the start screen');
      await shot(page, 'start');
    } finally {
      await browser.close();
    }
  }
  const browser = new Browser();
  try {
    const page = await browser.newPage(view);
    await page.navigate(server.url + '?clock=step');
    let waits = 0;
    const idle = async () => {
      await page.until(`korvane.waits > ${waits}`, 20000, 'the program to wait for a key');
      waits = await page.evaluate('korvane.waits');
    };
    // Each key once the program waits for it.
    const type = async (keys) => {
      for (const key of keys) {
        await idle();
        await page.press(key);
      }
    };
    await idle();
    await shot(page, 'intro');
    await page.press('Enter');
    await idle();
    if (readme && view.name === '1x') {
      // The page in a small window: the picture at 1x with a little black around it.
      await page.send('Emulation.setDeviceMetricsOverride',
                      {width: 760, height: 456, deviceScaleFactor: 1, mobile: false});
      await new Promise((resolve) => setTimeout(resolve, 200));
      await page.screenshot(readme);
      await page.send('Emulation.setDeviceMetricsOverride',
                      {width: view.width, height: view.height, deviceScaleFactor: 1, mobile: false});
    }
    await shot(page, 'title');
    await page.press('ArrowDown');
    await type(['ArrowDown', 'Enter', ...'Zoro', 'Enter', ...'Real Name', 'Enter', ...'PabloDraw']);
    await idle();
    await shot(page, 'form');
    await page.press('Enter');
    await type([...'none', 'Enter', ...'4 yrs', 'Enter', ...'ZR', 'Enter', ...'zoro@example.org',
                'Enter', ...'I draw', 'Enter', 'Enter', 'Enter', 'Enter', 'Enter']);
    await page.until('korvane.ended', 20000, 'the end of the run');
    await shot(page, 'end');
  } finally {
    await browser.close();
  }
}

async function main() {
  const args = process.argv.slice(2);
  const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
  const site = option('--site'), out = option('--out');
  if (!site || !out) throw new Error('usage: pictures.js --site DIR --out DIR [--readme FILE]');
  fs.mkdirSync(out, {recursive: true});
  const server = await serve(path.resolve(site));
  try {
    await Promise.all(kViews.map((view) => run(server, view, out, option('--readme'))));
  } finally {
    await server.close();
  }
  console.log(`pictures in ${out}`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
