// The web page's figures beside the terminal program's:
// - the site's size, raw and gzipped (goal: 400 KB gzipped, the font in it);
// - the time from loading the page on localhost to its first frame, and to
//   the intro's first lit frame (after the screen change's 3.75 s of black);
// - the browser's main thread's busy time per second of wall time (DevTools'
//   TaskDuration) during the intro's fade-in, while the intro waits with the
//   music playing, and on the drop-off screen at the end with nothing
//   changing (goal: 0);
// - the same for the native program in a pseudo-terminal (util-linux's
//   script): its size, its first frame, its CPU time per second during the
//   fade-in and while the intro waits.
//
//   node bench/web_page_bench.js --site build-web/site --program build/korvane-appgen
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {Browser, serve} = require('../tests/web/browser.js');

const kRuns = 3;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';

function sizes(files) {
  let raw = 0, gzipped = 0;
  const rows = files.map((file) => {
    const data = fs.readFileSync(file);
    const packed = zlib.gzipSync(data, {level: 9}).length;
    raw += data.length;
    gzipped += packed;
    return `  ${path.basename(file).padEnd(18)} ${kb(data.length).padStart(10)} ${kb(packed).padStart(10)}`;
  });
  return {rows, raw, gzipped};
}

async function taskSeconds(page) {
  const {metrics} = await page.send('Performance.getMetrics');
  return metrics.find((metric) => metric.name === 'TaskDuration').value;
}

// Main-thread busy seconds per wall second over `ms` from now.
async function busyPerSecond(page, ms) {
  const start = await taskSeconds(page);
  const wallStart = Date.now();
  await sleep(ms);
  return (await taskSeconds(page) - start) / ((Date.now() - wallStart) / 1000);
}

async function pageFigures(server) {
  const firstFrame = [], firstLit = [], fade = [], idleMusic = [], idleEnd = [];
  for (let run = 0; run < kRuns; run++) {
    const browser = new Browser(['--autoplay-policy=no-user-gesture-required']);
    try {
      const page = await browser.newPage();
      await page.send('Performance.enable');
      await page.navigate(server.url);
      await page.until('window.korvane && korvane.loadToFirstFrameMs !== null', 20000);
      firstFrame.push(await page.evaluate('korvane.loadToFirstFrameMs'));
      // The intro is drawn in black and fades in from 3.75 s on.
      await page.until(`(() => { const c = document.getElementById('screen').getContext('2d');
        const d = c.getImageData(0, 0, 720, 400).data;
        for (let i = 0; i < d.length; i += 4) if (d[i] || d[i + 1] || d[i + 2]) return true;
        return false; })()`, 20000);
      firstLit.push(await page.evaluate('performance.now()'));
      await sleep(300);
      fade.push(await busyPerSecond(page, 2500));
      await page.until('korvane.waits > 0', 20000);
      await sleep(500);
      idleMusic.push(await busyPerSecond(page, 3000));
    } finally {
      await browser.close();
    }
    // The end of a run, reached on the stepped clock; then the page's real life.
    const stepped = new Browser();
    try {
      const page = await stepped.newPage();
      await page.send('Performance.enable');
      await page.navigate(server.url + '?clock=step');
      const keys = ['Enter', 'Enter', ...Array(12).fill(['X', 'Enter']).flat()];
      let waits = 0;
      for (const key of keys) {
        await page.until(`korvane.waits > ${waits}`, 20000);
        waits = await page.evaluate('korvane.waits');
        await page.press(key);
      }
      await page.until('korvane.ended', 20000);
      await sleep(500);
      idleEnd.push(await busyPerSecond(page, 3000));
    } finally {
      await stepped.close();
    }
  }
  return {firstFrame: median(firstFrame), firstLit: median(firstLit), fade: median(fade),
          idleMusic: median(idleMusic), idleEnd: median(idleEnd)};
}

// User and system CPU seconds of a process so far (utime, stime in clock ticks).
const kClockTicks = Number(childProcess.execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / kClockTicks;
}

// The program in a pseudo-terminal of 80 x 25, its start-up question answered.
async function terminalFigures(program) {
  const firstFrame = [], fade = [], idle = [];
  for (let run = 0; run < kRuns; run++) {
    const start = Date.now();
    const child = childProcess.spawn('script', ['-qfec', `stty rows 25 cols 80; exec ${program}`, '/dev/null'], {
      stdio: ['pipe', 'pipe', 'ignore'],
      env: {...process.env, TERM: 'xterm-256color', COLORTERM: 'truecolor', SDL_AUDIODRIVER: 'dummy'},
    });
    let seen = '';
    let first = null;
    child.stdout.on('data', (data) => {
      seen += data.toString('latin1');
      // The cursor position asked for at start: answered as a terminal that repeats.
      if (seen.includes('\x1b[6n')) {
        seen = seen.replace('\x1b[6n', '');
        child.stdin.write('\x1b[1;4R');
      }
      // The first frame: the screen cleared and drawn.
      if (first === null && seen.includes('\x1b[2J')) first = Date.now() - start;
    });
    await sleep(500);
    const pid = Number(childProcess.execFileSync('pgrep', ['-n', '-P', String(child.pid)], {encoding: 'utf8'}));
    await sleep(3750 - 500 + 300);
    let before = cpuSeconds(pid);
    await sleep(2500);
    fade.push((cpuSeconds(pid) - before) / 2.5);
    await sleep(2000);
    before = cpuSeconds(pid);
    await sleep(3000);
    idle.push((cpuSeconds(pid) - before) / 3);
    firstFrame.push(first);
    child.stdin.write('\x03');
    await new Promise((resolve) => child.on('exit', resolve));
  }
  return {firstFrame: median(firstFrame), fade: median(fade), idle: median(idle)};
}

async function main() {
  const args = process.argv.slice(2);
  const option = (name) => args[args.indexOf(name) + 1];
  const site = path.resolve(option('--site'));
  const program = path.resolve(option('--program'));
  const files = ['index.html', 'index.js', 'index.wasm'].map((name) => path.join(site, name));
  const site_ = sizes(files);
  console.log('web page: the site                      raw    gzipped');
  console.log(site_.rows.join('\n'));
  console.log(`  ${'all'.padEnd(18)} ${kb(site_.raw).padStart(10)} ${kb(site_.gzipped).padStart(10)}` +
              `   (goal: 400 KB gzipped)`);
  // The program as installed: without its debug information.
  const stripped = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'korvane-bench-')),
                             'korvane-appgen');
  childProcess.execFileSync('strip', ['-o', stripped, program]);
  const native = sizes([stripped]);
  fs.rmSync(path.dirname(stripped), {recursive: true, force: true});
  console.log(`terminal program, stripped: ${kb(native.raw)} raw, ${kb(native.gzipped)} gzipped ` +
              '(its shared libraries aside)');

  const server = await serve(site);
  let web;
  try {
    web = await pageFigures(server);
  } finally {
    await server.close();
  }
  const terminal = await terminalFigures(program);
  const percent = (value) => (value * 100).toFixed(1) + ' %';
  console.log(`medians of ${kRuns} runs                       web page    terminal`);
  console.log(`  load to first frame                  ${(web.firstFrame.toFixed(0) + ' ms').padStart(10)}` +
              `  ${(terminal.firstFrame + ' ms').padStart(10)}`);
  console.log(`  load to the intro's first lit frame  ${(web.firstLit.toFixed(0) + ' ms').padStart(10)}`);
  console.log(`  main thread / CPU during a fade      ${percent(web.fade).padStart(10)}  ${percent(terminal.fade).padStart(10)}`);
  console.log(`  idle at the intro, music playing     ${percent(web.idleMusic).padStart(10)}  ${percent(terminal.idle).padStart(10)}`);
  console.log(`  idle at the end, nothing changing    ${percent(web.idleEnd).padStart(10)}`);
}

main().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
