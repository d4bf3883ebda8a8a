// A whole run of the web page in headless Chromium for one position, keys
// typed as a keyboard sends them, on the page's stepped clock, compared
// with the native program's run of the same keys:
// - the downloaded application file is byte for byte the native one, and
//   the exit code and the last screen are the same;
// - the canvas at the end of each fade-in (intro, title, form, drop-off) is
//   pixel for pixel the native picture of the screen (tools/screen_png);
// - the fade-in and the fade-out of the intro pass through intermediate
//   levels for 3.75 s of the page's clock;
// - the sound is not silent while the music plays, and at least 40 dB
//   down in the last second of its fade-out.
//
//   node whole_run_test.js <ansi|ascii|vga|musician> --site DIR --native-run TOOL --screen-png TOOL
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {Browser, serve} = require('./browser.js');
const {readPng} = require('./png.js');

const kPositions = ['ansi', 'ascii', 'vga', 'musician'];
const kFadeMs = 3750;
// The stepped clock moves by the fade's steps; the fade takes its time to
// within one of them.
const kFadeToleranceMs = 120;

function options() {
  const args = process.argv.slice(2);
  const result = {position: args[0]};
  for (let i = 1; i < args.length; i += 2) result[args[i].replace(/^--/, '')] = args[i + 1];
  if (!kPositions.includes(result.position) || !result.site || !result['native-run'] ||
      !result['screen-png']) {
    throw new Error('usage: whole_run_test.js <ansi|ascii|vga|musician> --site DIR ' +
                    '--native-run TOOL --screen-png TOOL');
  }
  if (!fs.existsSync(path.join(result.site, 'index.html'))) {
    throw new Error(`${result.site}/index.html is missing: run make web`);
  }
  return result;
}

// The keys of the run: Enter at the intro, the position from the title's
// menu, and the twelve answers; one position's answers are edited on the way
// (Backspace, Esc) and hold a character beyond ASCII.
function keyScript(position) {
  const index = kPositions.indexOf(position);
  const initials = ['AN', 'AS', 'VG', 'MU'][index];
  const keys = ['Enter'];
  for (let i = 0; i < index; i++) keys.push('ArrowDown');
  keys.push('Enter');
  const answer = (...parts) => {
    keys.push(...parts);
    keys.push('Enter');
  };
  if (position === 'vga') {
    answer('text:Zorx', 'Backspace', 'text:ro');
    answer('text:wrong', 'Escape', 'text:Réal Name');
  } else {
    answer(`text:${position}-alias`);
    answer('text:Real Name');
  }
  answer('text:PabloDraw');
  answer('text:none');
  answer('text:4 yrs');
  answer(`text:${initials}`);
  answer('text:someone@example.org');
  answer('text:Because I draw every day');
  answer('text:');
  answer('text:and the third line');
  answer('text:');
  answer('text:The end.');
  return keys;
}

function nativeRun(tool, keysFile, directory) {
  const output = childProcess.execFileSync(tool, [keysFile, directory], {encoding: 'utf8'});
  const lines = output.split('\n');
  const exit = lines.find((line) => line.startsWith('exit '));
  return {screen: lines.slice(0, 25).join('\n') + '\n', exitCode: Number(exit.slice(5))};
}

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// The page's canvas (RGBA) against the native picture (RGB) of the same screen.
function comparePicture(name, rgba, picture) {
  if (!check(picture.width === 720 && picture.height === 400, `${name}: native picture size`)) return;
  let differing = 0;
  let first = null;
  for (let i = 0; i < 720 * 400; i++) {
    const same = rgba[i * 4] === picture.rgb[i * 3] && rgba[i * 4 + 1] === picture.rgb[i * 3 + 1] &&
                 rgba[i * 4 + 2] === picture.rgb[i * 3 + 2];
    if (!same) {
      differing++;
      if (!first) {
        const hex = (bytes, at) => bytes.slice(at, at + 3).toString('hex');
        first = `(${i % 720}, ${Math.floor(i / 720)}) is #${hex(Buffer.from(rgba), i * 4)}, ` +
                `natively #${hex(picture.rgb, i * 3)}`;
      }
    }
  }
  check(differing === 0, `${name}: ${differing} pixels differ from the native picture; ${first}`);
}

// A fade in the trace [time, canvas brightness]: the frames from `fromMs`
// to `toMs` change the picture's level steadily between black and the screen.
function checkFade(name, trace, fromMs, toMs) {
  check(Math.abs(toMs - fromMs - kFadeMs) <= kFadeToleranceMs,
        `${name}: took ${toMs - fromMs} ms of the page's clock, not ${kFadeMs}`);
  const levels = trace.filter(([t]) => t >= fromMs && t <= toMs).map(([, level]) => level);
  const low = Math.min(...levels), high = Math.max(...levels);
  const between = new Set(levels.filter((level) => level > low && level < high));
  check(between.size >= 20, `${name}: ${between.size} levels between black and the screen, want 20 or more`);
  const halfway = levels.some((level) => Math.abs(level - (low + high) / 2) < (high - low) / 8);
  check(halfway, `${name}: no frame near halfway`);
}

async function main() {
  const opts = options();
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `korvane-web-${opts.position}-`));
  const keys = keyScript(opts.position);
  const keysFile = path.join(work, 'keys');
  fs.writeFileSync(keysFile, keys.join('\n') + '\n');
  const nativeDir = path.join(work, 'native');
  fs.mkdirSync(nativeDir);
  const native = nativeRun(opts['native-run'], keysFile, nativeDir);
  const nativeFiles = fs.readdirSync(nativeDir);
  const screens = ['intro', 'title', `form-${opts.position}`, 'boards'];
  const pictures = screens.map((screen) => {
    const file = path.join(work, `${screen}.png`);
    childProcess.execFileSync(opts['screen-png'], [screen, file, '1']);
    return readPng(file);
  });

  const server = await serve(path.resolve(opts.site));
  const browser = new Browser();
  try {
    const page = await browser.newPage({width: 1280, height: 800});
    await page.navigate(server.url + '?clock=step');
    await page.until('window.korvane && korvane.started', 20000, 'the run to start');
    // Each key is typed when the program waits for one, as a person would.
    let waits = 0;
    for (const key of keys) {
      const characters = key.startsWith('text:') ? [...key.slice(5)] : [key];
      for (const character of characters) {
        await page.until(`korvane.waits > ${waits}`, 20000, `the program to wait for ${key}`);
        waits = await page.evaluate('korvane.waits');
        await page.press(character);
      }
    }
    await page.until('korvane.ended', 20000, 'the end of the run');
    const run = await page.evaluate(`({exitCode: korvane.exitCode, fileName: korvane.fileName,
      screen: korvane.screenText(), trace: korvane.trace, keyWaits: korvane.keyWaits, sound: korvane.sound,
      snapshots: korvane.snapshots.length,
      shown: document.getElementById('exit-code').textContent,
      silentAfterEnd: Array.from(HEAPF32.subarray(Module._korvane_render_sound(2205) >> 2,
                                                  (Module._korvane_render_sound(2205) >> 2) + 4410))
                           .every((v) => v === 0)})`);

    check(run.exitCode === native.exitCode, `exit code ${run.exitCode}, natively ${native.exitCode}`);
    check(run.shown === `exit code ${native.exitCode}`, `the page shows "${run.shown}"`);
    check(run.screen === native.screen, `the last screen differs from the native one:\n${run.screen}\n` +
          `natively:\n${native.screen}`);

    // The download, as the visitor gets it.
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    await browser.send('Browser.setDownloadBehavior',
                       {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
    const done = browser.event('Browser.downloadProgress', (p) => p.state !== 'inProgress');
    await page.evaluate("document.getElementById('download').click()");
    const progress = await done;
    check(progress.state === 'completed', `the download ended ${progress.state}`);
    const downloaded = fs.readdirSync(downloads).filter((name) => !name.endsWith('.crdownload'));
    check(JSON.stringify(downloaded) === JSON.stringify(nativeFiles),
          `downloaded ${JSON.stringify(downloaded)}, natively written ${JSON.stringify(nativeFiles)}`);
    if (downloaded.length === 1 && nativeFiles.length === 1) {
      const got = fs.readFileSync(path.join(downloads, downloaded[0]));
      const want = fs.readFileSync(path.join(nativeDir, nativeFiles[0]));
      check(got.equals(want), `the downloaded file differs from the native one:\n${got.toString('latin1')}` +
            `\nnatively:\n${want.toString('latin1')}`);
    }

    // The screens, each as its fade-in ends.
    check(run.snapshots === screens.length, `${run.snapshots} fade-ins ended, want ${screens.length}`);
    for (let i = 0; i < Math.min(screens.length, run.snapshots); i++) {
      const rgba = Buffer.from(await page.evaluate(
          `(() => { const s = korvane.snapshots[${i}]; let t = '';
             for (let i = 0; i < s.length; i += 8192) t += String.fromCharCode(...s.subarray(i, i + 8192));
             return btoa(t); })()`), 'base64');
      comparePicture(screens[i], rgba, pictures[i]);
    }

    // The intro's fades: in from black until the program waits for Enter,
    // then out, until the title screen starts to fade in.
    const trace = run.trace;
    const introWaitMs = run.keyWaits[0];
    const fadeInMs = (trace.find(([, level]) => level > 0) || [NaN])[0];
    checkFade('the intro\'s fade-in', trace, fadeInMs, introWaitMs);
    const darkIndex = trace.findIndex(([t, level]) => t > introWaitMs && level === 0);
    const titleMs = (trace.slice(darkIndex).find(([, level]) => level > 0) || [NaN])[0];
    check(darkIndex > 0, 'the intro fades out to black');
    checkFade('the intro\'s fade-out', trace, introWaitMs, titleMs);

    // The sound by 50 ms windows [time, RMS]: the music while the intro is
    // shown, and its last second before it stops at the end.
    const sound = run.sound;
    const db = (rms) => 20 * Math.log10(Math.max(rms, 1e-12));
    const median = (from, to) => {
      const values = sound.filter(([t]) => t >= from && t < to).map(([, rms]) => rms)
          .sort((a, b) => a - b);
      return values[Math.floor(values.length / 2)] || 0;
    };
    const playingRms = median(fadeInMs + 500, introWaitMs);
    check(db(playingRms) > -30, `the music plays at ${db(playingRms).toFixed(1)} dBFS, want above -30`);
    // The run ends as the fade's wait does; the music is stopped after it.
    const stopMs = sound.length > 0 ? sound[sound.length - 1][0] + 50 : 0;
    check(run.silentAfterEnd, 'the music still sounds after the end of the run');
    // Against the music as it played just before its fade (the run's last
    // five seconds), measured the same way.
    const beforeFade = median(stopMs - 7000, stopMs - 5000);
    check(db(beforeFade) > -30, `before its fade the music plays at ${db(beforeFade).toFixed(1)} dBFS`);
    const lastSecond = sound.filter(([t]) => t >= stopMs - 1000 && t < stopMs);
    const loudest = Math.max(0, ...lastSecond.map(([, rms]) => rms));
    check(lastSecond.length >= 19 && db(loudest) - db(beforeFade) <= -40,
          `the faded music is ${(db(loudest) - db(beforeFade)).toFixed(1)} dB down, want -40 or lower`);

    check(server.requests.every((name) => ['/', '/index.js', '/index.wasm'].includes(name)),
          `the page asked for ${JSON.stringify(server.requests)}`);
  } finally {
    await browser.close();
    await server.close();
  }
  fs.rmSync(work, {recursive: true, force: true});
  if (failures.length > 0) {
    console.error(`web page run as ${opts.position}: ${failures.length} failures`);
    for (const failure of failures) console.error('- ' + failure);
    process.exit(1);
  }
  console.log(`web page run as ${opts.position}: file, screens, fades and sound as native`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
