// How the page compares with the command line on the same machine, measured side by side in one
// run, in one browser engine: from the click on "Экспорт" to the complete file on disk for the
// "Pixel to 3D Point" drawing of a 4000 x 3000 photo-like picture and the "3D line" drawing of a
// 2000 x 1500 one, against reliefdxf-cli writing the same; the relief view's update after a
// change of the depth on the 12-megapixel picture; and the longest the page's thread is held
// while a 40-megapixel PNG opens. Prints figures; never run by the tests.
//
//   node bench/export_speed.js [--engine chromium|firefox|webkit] [--repeat 3] [--only exports|view|open]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kBuild, openPage } from '../tests/page_fixture.js';
import { writePhotoBmp, writePhotoPng } from '../tests/pictures.js';
import { watchPeak } from '../tests/browser_memory.js';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const engine = option('--engine', 'chromium');
const repeat = Number(option('--repeat', '3'));
const only = option('--only', null);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-bench-'));

const kDrawings = [
  { name: 'points', width: 4000, height: 3000, radio: 'RadioButton4', cli: ['--mode', 'points'] },
  { name: 'lines', width: 2000, height: 1500, radio: 'RadioButton3', cli: [] },
];

function commandLineSeconds(picture, cli) {
  const output = path.join(work, 'cli+.dxf');
  const start = process.hrtime.bigint();
  execFileSync(path.join(kBuild, 'cli/reliefdxf-cli'), ['--quiet', ...cli, '-o', output, picture]);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const bytes = fs.statSync(output).size;
  fs.rmSync(output);
  return { seconds, bytes };
}

/// Seconds from the click to the drawing complete on disk, as a streamed download or (with
/// `picked`, Chromium) in a file of the page's own storage standing for the picked one.
async function pageSeconds(page, picked) {
  await page.evaluate((picked) => {
    window.reliefPage.lastExport = null;
    window.showSaveFilePicker = picked
      ? async () => (await navigator.storage.getDirectory()).getFileHandle('bench.dxf', { create: true })
      : undefined;
  }, picked);
  const peak = watchPeak(page.profile);
  const start = Date.now();
  await page.click('Button1');
  let bytes;
  if (picked) {
    await page.waitForWithin(900_000, () => window.reliefPage.lastExport && !window.reliefPage.busy);
    bytes = await page.evaluate(() => window.reliefPage.lastExport.bytes);
  } else {
    const download = await page.nextDownload(900_000);
    bytes = fs.statSync(download.path).size;
    fs.rmSync(path.dirname(download.path), { recursive: true, force: true });
  }
  const seconds = (Date.now() - start) / 1000;
  const memory = peak.stop();
  await page.idle();
  if (picked) await page.evaluate(async () => (await navigator.storage.getDirectory()).removeEntry('bench.dxf'));
  return { seconds, bytes, memory };
}

async function benchExports(page) {
  const rows = [];
  for (const drawing of kDrawings) {
    const picture = path.join(work, `${drawing.name}.bmp`);
    writePhotoBmp(picture, drawing.width, drawing.height);
    await page.openPicture(picture);
    await page.setChecked(drawing.radio, true);
    for (const picked of engine === 'chromium' ? [false, true] : [false]) {
      for (let run = 0; run < repeat; ++run) {
        const cli = commandLineSeconds(picture, drawing.cli);
        const web = await pageSeconds(page, picked);
        rows.push({ drawing, picked, cli, web });
        console.error(`${drawing.name} ${picked ? 'picked' : 'download'} run ${run + 1}: command line ${cli.seconds.toFixed(2)} s, page ${web.seconds.toFixed(2)} s`);
      }
    }
    fs.rmSync(picture);
  }
  console.log(`\nFrom the click to the file on disk, ${engine}, ${repeat} pairs each, load average ${os.loadavg()[0].toFixed(2)}`);
  console.log('drawing                     to         bytes   cli s  page s  ratio  browser MB  same size');
  for (const row of rows) {
    const label = `${row.drawing.name} ${row.drawing.width} x ${row.drawing.height}`.padEnd(27);
    console.log(`${label} ${(row.picked ? 'picked' : 'download').padEnd(8)} ${String(row.web.bytes).padStart(11)} ${row.cli.seconds.toFixed(2).padStart(7)} ${row.web.seconds.toFixed(2).padStart(7)} ${(row.web.seconds / row.cli.seconds).toFixed(2).padStart(6)} ${(row.web.memory / 1e6).toFixed(0).padStart(11)}  ${row.web.bytes === row.cli.bytes}`);
  }
  for (const drawing of kDrawings) {
    for (const picked of [false, true]) {
      const mine = rows.filter((row) => row.drawing === drawing && row.picked === picked);
      if (!mine.length) continue;
      console.log(`median ratio, ${drawing.name}, ${picked ? 'picked file' : 'streamed download'}: ${median(mine.map((row) => row.web.seconds / row.cli.seconds)).toFixed(2)} (budget 3)`);
    }
  }
}

async function benchView(page) {
  const picture = path.join(work, 'view.bmp');
  writePhotoBmp(picture, 4000, 3000);
  await page.openPicture(picture);
  fs.rmSync(picture);
  await page.setChecked('RadioButton4', true);
  await page.setChecked('ReliefViewButton', true);
  await page.waitForWithin(120_000, () => window.reliefPage.settingsShown > 0 &&
    window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
  const updates = [];
  for (let run = 0; run < 7; ++run) {
    updates.push(await page.evaluate(async (depth) => {
      const box = document.getElementById('Edit2');
      const shown = window.reliefPage.settingsShown;
      const start = performance.now();
      box.value = depth;
      box.dispatchEvent(new Event('input'));
      while (window.reliefPage.settingsShown === shown ||
        window.reliefPage.settingsDrawn !== window.reliefPage.settingsShown) {
        if (performance.now() - start > 60_000) throw new Error('the view did not update');
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      // The frame finished, not only handed to the GPU.
      const canvas = document.getElementById('ReliefView1');
      canvas.getContext('webgl2')?.readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Uint8Array(4));
      return performance.now() - start;
    }, String(20 + run)));
  }
  const drawnBy = await page.evaluate(() => (document.getElementById('ReliefView1').getContext('webgl2') ? 'WebGL 2' : 'the core\'s renderer in the worker'));
  console.log(`\nview update after a change of the depth, 4000 x 3000 (12 MP), ${engine}, drawn by ${drawnBy}: ` +
    `median ${median(updates).toFixed(0)} ms (of ${updates.map((u) => u.toFixed(0)).join(', ')}), budget 100 ms`);
  await page.setChecked('PictureViewButton', true);
}

async function benchOpen(page) {
  const picture = path.join(work, 'large.png');
  writePhotoPng(picture, 7300, 5480);
  await page.evaluate(() => {
    window.benchLongest = { task: 0, gap: 0 };
    if (PerformanceObserver.supportedEntryTypes?.includes('longtask')) {
      window.benchLongest.observed = true;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.benchLongest.task = Math.max(window.benchLongest.task, entry.duration);
      }).observe({ type: 'longtask' });
    }
    // Where long tasks are not reported: the longest wait of a timer asking every 10 ms.
    let last = performance.now();
    window.benchTicker = setInterval(() => {
      const now = performance.now();
      window.benchLongest.gap = Math.max(window.benchLongest.gap, now - last - 10);
      last = now;
    }, 10);
  });
  const start = Date.now();
  await page.openPicture(picture);
  const seconds = (Date.now() - start) / 1000;
  const longest = await page.evaluate(() => {
    clearInterval(window.benchTicker);
    return window.benchLongest;
  });
  fs.rmSync(picture);
  console.log(`\nopening a 7300 x 5480 PNG (40 MP), ${engine}: ${seconds.toFixed(1)} s; the page's thread held at most ` +
    `${longest.observed ? `${longest.task.toFixed(0)} ms (long-task observer), ` : ''}${longest.gap.toFixed(0)} ms (a 10 ms timer's longest delay), budget 100 ms`);
}

const page = await openPage(engine);
try {
  await page.waitFor(() => navigator.serviceWorker.controller);
  if (!only || only === 'open') await benchOpen(page);
  if (!only || only === 'view') await benchView(page);
  if (!only || only === 'exports') await benchExports(page);
} finally {
  await page.close();
  fs.rmSync(work, { recursive: true, force: true });
}
