// A drawing larger than what a browser keeps of a download in memory (1.6 GB) reaches the disk in
// Firefox and Chromium with the command line's bytes, the browser's processes staying far below
// the drawing's size. The figures are printed as the test's diagnostics.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kBuild, forEachEngine, openPage } from './page_fixture.js';
import { writePhotoBmp } from './pictures.js';
import { watchPeak } from './browser_memory.js';

const kCli = path.join(kBuild, 'cli/reliefdxf-cli');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-large-'));
const picture = path.join(work, 'photo.bmp');
let expected = null;

before(() => {
  // Its points drawing takes about 1.6 GB.
  writePhotoBmp(picture, 4400, 3400);
  const output = path.join(work, 'photo+.dxf');
  execFileSync(kCli, ['--quiet', '--mode', 'points', '-o', output, picture]);
  expected = { bytes: fs.statSync(output).size, digest: digestOf(output) };
  fs.rmSync(output);
});
after(() => fs.rmSync(work, { recursive: true, force: true }));

function digestOf(file) {
  const hash = crypto.createHash('sha256');
  const descriptor = fs.openSync(file, 'r');
  const block = Buffer.alloc(1 << 24);
  for (let read; (read = fs.readSync(descriptor, block)) > 0;) hash.update(block.subarray(0, read));
  fs.closeSync(descriptor);
  return hash.digest('hex');
}

forEachEngine((engine) => {
  test('streams to a download with the command line\'s bytes, in little memory', async (t) => {
    const page = await openPage(engine);
    try {
      await page.openPicture(picture);
      await page.setChecked('RadioButton4', true);
      // The streamed download, as in browsers without the file picker.
      await page.evaluate(() => { window.showSaveFilePicker = undefined; });
      await page.waitFor(() => navigator.serviceWorker.controller);
      const before = watchPeak(page.profile).stop();
      const peak = watchPeak(page.profile);
      const started = Date.now();
      await page.click('Button1');
      const download = await page.nextDownload(900_000);
      const seconds = (Date.now() - started) / 1000;
      const peakBytes = peak.stop();
      const size = fs.statSync(download.path).size;
      const digest = digestOf(download.path);
      fs.rmSync(path.dirname(download.path), { recursive: true, force: true });
      const mb = (bytes) => (bytes / 1e6).toFixed(0);
      t.diagnostic(`${engine}: ${mb(size)} MB in ${seconds.toFixed(1)} s; the browser's processes took ` +
        `${mb(before)} MB with the picture open, at most ${mb(peakBytes)} MB while it streamed`);
      assert.equal(download.name, 'photo+.dxf');
      assert.equal(size, expected.bytes);
      assert.equal(digest, expected.digest);
      assert.ok(size > 1.5e9, `${size} bytes`);
      // Far below the drawing: what the browser had with the picture open, and what the export's
      // worker and the download's buffers take while it runs (in Firefox, a scratch file's).
      assert.ok(peakBytes - before < size / 4, `${mb(peakBytes - before)} MB more while streaming`);
      assert.deepEqual((await page.faults()).errors, []);
    } finally {
      await page.close();
    }
  });
}, ['chromium', 'firefox']);
