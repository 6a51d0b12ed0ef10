// Every mode and option exported from the page, compared byte for byte with the command line's
// output for the same picture and settings: all of them in Chromium, a case of each mode and
// each option in Firefox and WebKit, whose page code is the same. A PNG's partly transparent
// pixels are compared in Chromium only: Firefox without WebGL reads them back through a 2D
// canvas, which keeps them premultiplied, and WebKit gives them otherwise rounded too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kBuild, kFace, kSky, forEachEngine, openPage } from './page_fixture.js';

const kCli = path.join(kBuild, 'cli/reliefdxf-cli');
// The page in a Russian browser: numbers typed with a decimal comma, given to the command line
// with a point.
// In this order: a mode's own boxes are open while it is chosen.
const kDefaults = {
  MeshRadioButton: true, MeshBaseEdit: '', MeshStepEdit: '1', RadioButton5: true, Edit7: '750',
  RadioButton3: true, PolylineCheckBox: false, TrueGeometryCheckBox: false, Edit2: '50', Edit6: '1',
  RadioButton2: true,
};

const kCases = [
  { name: 'face, lines', everywhere: true, picture: kFace, page: {}, cli: [] },
  { name: 'face, polylines', everywhere: true, picture: kFace, page: { PolylineCheckBox: true }, cli: ['--geometry', 'polyline'] },
  { name: 'face, points, concave, depth 10,5', everywhere: true, picture: kFace,
    page: { RadioButton4: true, RadioButton1: true, Edit2: '10,5' }, cli: ['--mode', 'points', '--concave', '--depth', '10.5'] },
  { name: 'face, bw, threshold 500', everywhere: true, picture: kFace, page: { RadioButton5: true, Edit7: '500' },
    cli: ['--mode', 'bw', '--threshold', '500'] },
  { name: 'face, bw, threshold 766 (white too)', picture: kFace, page: { RadioButton5: true, Edit7: '766' },
    cli: ['--mode', 'bw', '--threshold', '766'] },
  { name: 'face, lines, scale 0,5, step 0,7', picture: kFace, scale: '0,5', page: { Edit6: '0,7' },
    cli: ['--scale', '0.5', '--step', '0.7'] },
  { name: 'face, lines, matrix height 30', picture: kFace, page: { Edit4: '30' }, cli: ['--matrix-height', '30'] },
  { name: 'face, lines, scale 0,56', picture: kFace, scale: '0,56', cli: ['--scale', '0.56'] },
  { name: 'face, lines, scale 1,2, step 0,3', everywhere: true, picture: kFace, scale: '1,2', page: { Edit6: '0,3' },
    cli: ['--scale', '1.2', '--step', '0.3'] },
  { name: 'face, STL surface', picture: kFace, page: { MeshRadioButton: true }, mesh: [] },
  { name: 'face, STL, base 5, mesh step 2', everywhere: true, picture: kFace,
    page: { MeshRadioButton: true, MeshBaseEdit: '5', MeshStepEdit: '2' }, mesh: ['--mesh-base', '5', '--mesh-step', '2'] },
  { name: 'face, STL, concave, scale 2', picture: kFace, scale: '2', page: { MeshRadioButton: true, RadioButton1: true },
    mesh: ['--concave', '--scale', '2'] },
  { name: 'face, true geometry, polylines, scale 0,56', everywhere: true, picture: kFace, scale: '0,56',
    page: { TrueGeometryCheckBox: true, PolylineCheckBox: true }, cli: ['--true-geometry', '--geometry', 'polyline', '--scale', '0.56'] },
  { name: 'face, true geometry, points, scale 2', picture: kFace, scale: '2',
    page: { TrueGeometryCheckBox: true, RadioButton4: true }, cli: ['--true-geometry', '--mode', 'points', '--scale', '2'] },
  { name: 'face, true geometry, STL, base 5', everywhere: true, picture: kFace,
    page: { TrueGeometryCheckBox: true, MeshRadioButton: true, MeshBaseEdit: '5' }, mesh: ['--true-geometry', '--mesh-base', '5'] },
  { name: 'PNG with alpha, lines', picture: kSky, page: {}, cli: [] },
  { name: 'PNG with alpha, points', picture: kSky, page: { RadioButton4: true }, cli: ['--mode', 'points'] },
  { name: 'PNG with alpha, STL, base 2,5', picture: kSky, page: { MeshRadioButton: true, MeshBaseEdit: '2,5' },
    mesh: ['--mesh-base', '2.5'] },
];

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-compare-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

/// The command line's output for the same picture and settings.
function commandLineOutput(testCase) {
  const output = path.join(work, testCase.mesh ? 'out.stl' : 'out.dxf');
  fs.rmSync(output, { force: true });
  const options = testCase.mesh ? ['--mesh', output, ...testCase.mesh] : ['-o', output, ...testCase.cli];
  execFileSync(kCli, ['--quiet', ...options, testCase.picture]);
  return fs.readFileSync(output);
}

forEachEngine((engine) => {
  let page;
  let opened = null;
  before(async () => { page = await openPage(engine); });
  after(async () => {
    if (!page) return;
    const { errors, elsewhere } = await page.faults();
    await page.close();
    assert.deepEqual(elsewhere, [], 'requests outside the page\'s origin');
    assert.deepEqual(errors, [], 'errors thrown in the page');
  });

  for (const testCase of kCases.filter((c) => engine === 'chromium' || c.everywhere)) {
    test(testCase.name, async () => {
      if (opened !== testCase.picture) {
        await page.openPicture(testCase.picture);
        opened = testCase.picture;
      }
      await page.setControls(kDefaults);
      // The scale is typed and confirmed with Enter, which sets the matrix size from it.
      await page.fill('Edit5', testCase.scale || '1');
      await page.press('Edit5', 'Enter');
      await page.idle();
      await new Promise((resolve) => setTimeout(resolve, 50));
      await page.setControls(testCase.page || {});
      const { name, bytes } = await page.exportDownload();
      const stem = path.basename(testCase.picture).replace(/\.[^.]*$/, '');
      assert.equal(name, `${stem}+.${testCase.mesh ? 'stl' : 'dxf'}`);
      const expected = commandLineOutput(testCase);
      assert.equal(bytes.length, expected.length, 'size');
      assert.ok(bytes.equals(expected), 'the same bytes as the command line');
    });
  }
});
