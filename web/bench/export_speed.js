// How the page compares with the command line on the same machine, measured side by side in one
// run: a "Pixel to 3D Point" export of a photo-like picture (default 4000 x 3000) from the page
// in headless Chromium against reliefdxf-cli, and the relief view's update after a change of
// the depth. Prints figures; never run by the tests.
//
//   node bench/export_speed.js [--size 4000x3000] [--repeat 3]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { kBuild, openPage, openPicture } from '../tests/page_fixture.js';
import { writePhotoBmp } from '../tests/pictures.js';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}
const [width, height] = option('--size', '4000x3000').split('x').map(Number);
const repeat = Number(option('--repeat', '3'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-bench-'));
const picture = path.join(work, 'photo.bmp');
writePhotoBmp(picture, width, height);

function commandLineSeconds() {
  const output = path.join(work, 'photo+.dxf');
  const start = process.hrtime.bigint();
  execFileSync(path.join(kBuild, 'cli/reliefdxf-cli'), ['--quiet', '--mode', 'points', '-o', output, picture]);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const bytes = fs.statSync(output).size;
  fs.rmSync(output);
  return { seconds, bytes };
}

/// Seconds the browser's own storage takes to take `bytes` in the export's 1 MiB blocks, from a
/// worker doing nothing else: the floor under the page's export.
function storageSeconds(page, bytes) {
  return page.evaluate(async (bytes) => {
    const code = `onmessage = async ({ data: bytes }) => {
      const root = await navigator.storage.getDirectory();
      const file = await root.getFileHandle('storage-bench', { create: true });
      const access = await file.createSyncAccessHandle();
      const block = new Uint8Array(1 << 20).fill(48);
      const start = performance.now();
      access.truncate(bytes);
      for (let at = 0; at < bytes;) at += access.write(block.subarray(0, Math.min(block.length, bytes - at)), { at });
      access.flush();
      const seconds = (performance.now() - start) / 1000;
      access.close();
      await root.removeEntry('storage-bench');
      postMessage(seconds);
    };`;
    const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const seconds = await new Promise((resolve) => {
      worker.onmessage = ({ data }) => resolve(data);
      worker.postMessage(bytes);
    });
    worker.terminate();
    return seconds;
  }, bytes);
}

const session = await openPage();
const { page } = session;
try {
  await openPicture(page, picture);
  await page.check('#RadioButton4');
  // The drawing is too large to download: the picker answers with a file of the page's own
  // storage, so the bytes go to disk twice (the worker's scratch file, then the picked file).
  await page.evaluate(() => {
    window.showSaveFilePicker = async () => (await navigator.storage.getDirectory())
      .getFileHandle('bench.dxf', { create: true });
  });

  // The view: from a change of the depth to the frame drawn with it, finished on the GPU.
  await page.check('#ReliefViewButton');
  await page.waitForFunction(() => window.reliefPage.settingsShown > 0);
  const updates = [];
  for (let run = 0; run < 7; ++run) {
    updates.push(await page.evaluate(async (depth) => {
      const box = document.getElementById('Edit2');
      const shown = window.reliefPage.settingsShown;
      const start = performance.now();
      box.value = depth;
      box.dispatchEvent(new Event('input'));
      const waitFor = async (done) => {
        while (!done()) {
          if (performance.now() - start > 60_000) throw new Error('the view did not update');
          await new Promise((r) => setTimeout(r, 1));
        }
      };
      await waitFor(() => window.reliefPage.settingsShown !== shown &&
        window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
      const canvas = document.getElementById('ReliefView1');
      canvas.getContext('webgl2').readPixels(0, 0, 1, 1, 0x1908, 0x1401, new Uint8Array(4));
      return performance.now() - start;
    }, String(20 + run)));
  }

  await page.check('#PictureViewButton');

  console.error(`view updates: ${updates.map((u) => u.toFixed(0)).join(', ')} ms`);
  const rows = [];
  for (let run = 0; run < repeat; ++run) {
    const cli = commandLineSeconds();
    console.error(`run ${run + 1}: command line ${cli.seconds.toFixed(3)} s`);
    await page.evaluate(() => { window.reliefPage.lastExport = null; });
    await page.click('#Button1');
    await page.waitForFunction(() => window.reliefPage.lastExport, null, { timeout: 600_000 });
    const web = await page.evaluate(() => window.reliefPage.lastExport);
    // The picked file goes before the next run, so the disk holds one drawing at a time.
    await page.evaluate(async () => (await navigator.storage.getDirectory()).removeEntry('bench.dxf'));
    const storage = await storageSeconds(page, cli.bytes);
    rows.push({ cli: cli.seconds, bytes: cli.bytes, storage, export: web.exportSeconds, saved: web.savedSeconds, same: web.bytes === cli.bytes });
  }

  console.log(`picture ${width} x ${height}, "Pixel to 3D Point", ${repeat} pairs, load average ${os.loadavg()[0].toFixed(2)}`);
  console.log('run        bytes    cli s  storage s  page export s  ratio  page saved s  ratio  same bytes');
  for (const [k, row] of rows.entries()) {
    console.log(`${String(k + 1).padEnd(3)} ${String(row.bytes).padStart(12)} ${row.cli.toFixed(3).padStart(8)} ${row.storage.toFixed(3).padStart(10)} ${row.export.toFixed(3).padStart(14)} ${(row.export / row.cli).toFixed(2).padStart(6)} ${row.saved.toFixed(3).padStart(13)} ${(row.saved / row.cli).toFixed(2).padStart(6)}  ${row.same}`);
  }
  console.log(`median ratio: export ${median(rows.map((r) => r.export / r.cli)).toFixed(2)}, with the copy to the picked file ${median(rows.map((r) => r.saved / r.cli)).toFixed(2)}; ` +
    `the browser's storage alone takes ${median(rows.map((r) => r.storage / r.cli)).toFixed(2)} x the command line's time`);
  console.log(`view update after a change of the depth: median ${median(updates).toFixed(0)} ms (of ${updates.map((u) => u.toFixed(0)).join(', ')}), budget 100 ms`);

  // What a first visit transfers, compressed as a static server would send it.
  const folder = path.join(kBuild, 'web');
  let total = 0;
  const sizes = [];
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, name);
    if (!fs.statSync(file).isFile()) continue;
    const compressed = zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    total += compressed;
    sizes.push([name, compressed]);
  }
  sizes.sort((a, b) => b[1] - a[1]);
  console.log(`first load: ${(total / 1024).toFixed(0)} KiB gzip in ${sizes.length} files (${sizes.slice(0, 3).map(([n, s]) => `${n} ${(s / 1024).toFixed(0)} KiB`).join(', ')})`);
} finally {
  await session.close();
  fs.rmSync(work, { recursive: true, force: true });
}
