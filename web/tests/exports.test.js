// Every mode and option exported from the page, compared byte for byte with the command line's
// output for the same picture and settings.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { kBuild, kFace, kSky, openPage, openPicture, setControls, exportDownload } from './page_fixture.js';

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
  { name: 'face, lines', picture: kFace, page: {}, cli: [] },
  { name: 'face, polylines', picture: kFace, page: { PolylineCheckBox: true }, cli: ['--geometry', 'polyline'] },
  { name: 'face, points, concave, depth 10,5', picture: kFace,
    page: { RadioButton4: true, RadioButton1: true, Edit2: '10,5' }, cli: ['--mode', 'points', '--concave', '--depth', '10.5'] },
  { name: 'face, bw, threshold 500', picture: kFace, page: { RadioButton5: true, Edit7: '500' },
    cli: ['--mode', 'bw', '--threshold', '500'] },
  { name: 'face, bw, threshold 766 (white too)', picture: kFace, page: { RadioButton5: true, Edit7: '766' },
    cli: ['--mode', 'bw', '--threshold', '766'] },
  { name: 'face, lines, scale 0,5, step 0,7', picture: kFace, scale: '0,5', page: { Edit6: '0,7' },
    cli: ['--scale', '0.5', '--step', '0.7'] },
  { name: 'face, lines, matrix height 30', picture: kFace, page: { Edit4: '30' }, cli: ['--matrix-height', '30'] },
  { name: 'face, lines, scale 0,56', picture: kFace, scale: '0,56', cli: ['--scale', '0.56'] },
  { name: 'face, lines, scale 1,2, step 0,3', picture: kFace, scale: '1,2', page: { Edit6: '0,3' },
    cli: ['--scale', '1.2', '--step', '0.3'] },
  { name: 'face, STL surface', picture: kFace, page: { MeshRadioButton: true }, mesh: [] },
  { name: 'face, STL, base 5, mesh step 2', picture: kFace,
    page: { MeshRadioButton: true, MeshBaseEdit: '5', MeshStepEdit: '2' }, mesh: ['--mesh-base', '5', '--mesh-step', '2'] },
  { name: 'face, STL, concave, scale 2', picture: kFace, scale: '2', page: { MeshRadioButton: true, RadioButton1: true },
    mesh: ['--concave', '--scale', '2'] },
  { name: 'face, true geometry, polylines, scale 0,56', picture: kFace, scale: '0,56',
    page: { TrueGeometryCheckBox: true, PolylineCheckBox: true }, cli: ['--true-geometry', '--geometry', 'polyline', '--scale', '0.56'] },
  { name: 'face, true geometry, points, scale 2', picture: kFace, scale: '2',
    page: { TrueGeometryCheckBox: true, RadioButton4: true }, cli: ['--true-geometry', '--mode', 'points', '--scale', '2'] },
  { name: 'face, true geometry, STL, base 5', picture: kFace,
    page: { TrueGeometryCheckBox: true, MeshRadioButton: true, MeshBaseEdit: '5' }, mesh: ['--true-geometry', '--mesh-base', '5'] },
  { name: 'PNG with alpha, lines', picture: kSky, page: {}, cli: [] },
  { name: 'PNG with alpha, points', picture: kSky, page: { RadioButton4: true }, cli: ['--mode', 'points'] },
  { name: 'PNG with alpha, STL, base 2,5', picture: kSky, page: { MeshRadioButton: true, MeshBaseEdit: '2,5' },
    mesh: ['--mesh-base', '2.5'] },
];

let session;
let opened = null;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-compare-'));

before(async () => { session = await openPage(); });
after(async () => {
  await session.close();
  fs.rmSync(work, { recursive: true, force: true });
});

/// The command line's output for the same picture and settings.
function commandLineOutput(testCase) {
  const output = path.join(work, testCase.mesh ? 'out.stl' : 'out.dxf');
  fs.rmSync(output, { force: true });
  const options = testCase.mesh ? ['--mesh', output, ...testCase.mesh] : ['-o', output, ...testCase.cli];
  execFileSync(kCli, ['--quiet', ...options, testCase.picture]);
  return fs.readFileSync(output);
}

for (const testCase of kCases) {
  test(testCase.name, async () => {
    const { page } = session;
    if (opened !== testCase.picture) {
      await openPicture(page, testCase.picture);
      opened = testCase.picture;
    }
    await setControls(page, kDefaults);
    // The scale is typed and confirmed with Enter, which sets the matrix size from it.
    await page.fill('#Edit5', testCase.scale || '1');
    await page.press('#Edit5', 'Enter');
    await page.waitForFunction(() => !window.reliefPage.busy);
    await page.waitForTimeout(50);
    await setControls(page, testCase.page || {});
    const { name, bytes } = await exportDownload(page);
    const stem = path.basename(testCase.picture).replace(/\.[^.]*$/, '');
    assert.equal(name, `${stem}+.${testCase.mesh ? 'stl' : 'dxf'}`);
    const expected = commandLineOutput(testCase);
    assert.equal(bytes.length, expected.length, 'size');
    assert.ok(bytes.equals(expected), 'the same bytes as the command line');
  });
}

test('the page made no request outside its own origin', () => {
  const origin = new URL(session.server.url).origin;
  assert.deepEqual(session.requests.filter((url) => !url.startsWith(origin) && !url.startsWith('blob:')), []);
  assert.deepEqual(session.errors, []);
});
