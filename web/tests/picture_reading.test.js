// Photos turned upright by their EXIF orientation, and 16-bit PNGs reduced by the one rule
// every front end shares: the page draws each as the command line does, byte for byte, and
// refuses what it refuses, in each engine (each turns and reduces pictures by its own rules).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kBuild, kSky, kSource, forEachEngine, openPage } from './page_fixture.js';
import { png16, withOrientation } from './pictures.js';

const kCli = path.join(kBuild, 'cli/reliefdxf-cli');
// Flat 8 x 8 grey blocks, which every JPEG decoder gives exactly.
const kBlocks = fs.readFileSync(path.join(kSource, 'tests/fixtures/grey-blocks.jpg'));
const kSkyPng = fs.readFileSync(kSky);

const kPictures = [
  // WebKitGTK 2.50 gives orientation 5 other sides than the command line (found, not yet
  // mended): it is compared in Chromium and Firefox.
  ...[1, 2, 3, 4, 5, 6, 7, 8].map((orientation) => ({
    name: `JPEG, orientation ${orientation}`, file: 'photo.jpg', bytes: withOrientation(kBlocks, orientation),
    engines: orientation === 5 ? ['chromium', 'firefox'] : undefined,
  })),
  // Its partly transparent pixels come out exact in Chromium only (see exports.test.js).
  ...[3, 6, 7].map((orientation) => ({
    name: `PNG with alpha, eXIf orientation ${orientation}`, file: 'sky.png', bytes: withOrientation(kSkyPng, orientation),
    engines: ['chromium'],
  })),
  { name: '16-bit grey', file: 'deep.png', bytes: png16(31, 17, 1) },
  { name: '16-bit grey and alpha', file: 'deep.png', bytes: png16(31, 17, 2) },
  { name: '16-bit RGB', file: 'deep.png', bytes: png16(31, 17, 3) },
  { name: '16-bit RGBA', file: 'deep.png', bytes: png16(31, 17, 4) },
  { name: '16-bit grey, transparent colour', file: 'deep.png', bytes: png16(31, 17, 1, { transparent: [0x1234] }) },
  { name: '16-bit RGB, transparent colour', file: 'deep.png', bytes: png16(31, 17, 3, { transparent: [1, 0x9999, 3] }) },
  { name: '16-bit RGBA, eXIf orientation 6', file: 'deep.png', bytes: withOrientation(png16(31, 17, 4), 6) },
];

const kRefused = [
  { name: '16-bit, a wrong zlib check sum', bytes: png16(31, 17, 3, { imageData: (data) => {
    const damaged = Buffer.from(data);
    damaged[damaged.length - 1] ^= 1;
    return damaged;
  } }) },
  { name: '16-bit, bytes after the zlib stream',
    bytes: png16(31, 17, 3, { imageData: (data) => Buffer.concat([data, Buffer.from('xx')]) }) },
  { name: '16-bit, the zlib stream cut short',
    bytes: png16(31, 17, 3, { imageData: (data) => data.subarray(0, data.length - 6) }) },
];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-pictures-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

forEachEngine((engine) => {
  let page;
  before(async () => { page = await openPage(engine); });
  after(async () => {
    if (!page) return;
    const { errors } = await page.faults();
    await page.close();
    assert.deepEqual(errors, [], 'errors thrown in the page');
  });

  for (const picture of kPictures.filter((each) => !each.engines || each.engines.includes(engine))) {
    test(picture.name, async () => {
      const file = path.join(work, picture.file);
      fs.writeFileSync(file, picture.bytes);
      const output = path.join(work, 'out.dxf');
      fs.rmSync(output, { force: true });
      execFileSync(kCli, ['--quiet', '-o', output, file]);
      await page.openPicture(file);
      const { bytes } = await page.exportDownload();
      const expected = fs.readFileSync(output);
      assert.equal(bytes.length, expected.length, 'size');
      assert.ok(bytes.equals(expected), 'the same bytes as the command line');
    });
  }

  for (const picture of kRefused) {
    test(`refused as on the command line: ${picture.name}`, async () => {
      const file = path.join(work, 'damaged.png');
      fs.writeFileSync(file, picture.bytes);
      const run = spawnSync(kCli, ['--quiet', '-o', path.join(work, 'damaged.dxf'), file]);
      assert.notEqual(run.status, 0);
      assert.match(run.stderr.toString(), /its compressed image data is corrupt or cut short/);
      await page.chooseFile(file);
      assert.match(await page.messageText(), /damaged\.png/);
      await page.idle();
    });
  }
});
