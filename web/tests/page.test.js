// The page as a user meets it: its defaults, its messages, the relief view, the height preview,
// cancelling, large drawings, other languages and no network.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  kBuild, kFace, openPage, openPicture, setControls, exportDownload, messageText,
} from './page_fixture.js';
import { writePhotoBmp } from './pictures.js';

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-page-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

/// Checks, once its tests are done, that a page went nowhere but its own origin and threw
/// nothing.
function checkedSession(options) {
  const session = {};
  before(async () => Object.assign(session, await openPage(options)));
  after(async () => {
    const origin = new URL(session.server.url).origin;
    const elsewhere = session.requests.filter((url) => !url.startsWith(origin) && !url.startsWith('blob:'));
    await session.close();
    assert.deepEqual(elsewhere, [], 'requests outside the page\'s origin');
    assert.deepEqual(session.errors, [], 'errors thrown in the page');
  });
  return session;
}

describe('a new page', () => {
  const session = checkedSession();

  test('starts with every control at its default', async () => {
    const { page } = session;
    const values = { Edit1: 'Edit1', Edit2: '50', Edit3: 'Edit3', Edit4: 'Edit4', Edit5: '1', Edit6: '1', Edit7: '750', MeshStepEdit: '1', MeshBaseEdit: '' };
    for (const [id, value] of Object.entries(values)) assert.equal(await page.inputValue(`#${id}`), value, id);
    const texts = { Button1: 'Экспорт', Button2: 'открыть', Label2: '----', Label12: 'Высота: ', Label16: 'Сум=' };
    for (const [id, text] of Object.entries(texts)) assert.equal(await page.textContent(`#${id}`), text, id);
    const checked = { RadioButton2: true, RadioButton1: false, RadioButton3: true, RadioButton4: false, RadioButton5: false, MeshRadioButton: false, CheckBox1: false, PolylineCheckBox: false };
    for (const [id, state] of Object.entries(checked)) assert.equal(await page.isChecked(`#${id}`), state, id);
    assert.equal(await page.getAttribute('#OpenDialog1', 'type'), 'file');
    for (const id of ['MeshStepEdit', 'MeshBaseEdit', 'Edit7']) assert.ok(await page.isDisabled(`#${id}`), id);
  });

  test('its first load transfers at most 2 MB, compressed as a server sends it', () => {
    // The page stores every one of its files for use without the network on its first visit.
    const folder = path.join(kBuild, 'web');
    let bytes = 0;
    for (const name of fs.readdirSync(folder, { recursive: true })) {
      const file = path.join(folder, name);
      if (fs.statSync(file).isFile()) bytes += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
    }
    assert.ok(bytes <= 2 * 1024 * 1024, `${bytes} bytes`);
  });

  test('a matrix size typed before any picture is refused', async () => {
    const { page } = session;
    await page.fill('#Edit3', '100');
    await page.press('#Edit3', 'Enter');
    assert.match(await messageText(page), /^не правильно введен размер!/);
  });

  test('an export before any picture says to open one', async () => {
    const { page } = session;
    await page.click('#Button1');
    assert.match(await messageText(page), /^Рисунок не открыт: откройте его кнопкой «открыть»/);
  });

  test('a scale that is not a number is said at once, naming its box', async () => {
    const { page } = session;
    await page.fill('#Edit5', 'abc');
    await page.press('#Edit5', 'Enter');
    assert.match(await messageText(page), /«масштаб».*«abc».*\n.*0,5/s);
    await page.fill('#Edit5', '1');
  });
});

describe('with the face opened', () => {
  const session = checkedSession();
  before(() => openPicture(session.page, kFace));

  test('shows its size and matrix, and names the drawing after it', async () => {
    const { page } = session;
    assert.equal(await page.textContent('#Label2'), '64  x  48  pixel');
    assert.equal(await page.inputValue('#Edit1'), 'face.bmp');
    assert.equal(await page.inputValue('#Edit3'), '64');
    assert.equal(await page.inputValue('#Edit4'), '48');
  });

  const kBadValues = [
    { name: 'a threshold that is not a number, bw', controls: { RadioButton5: true, Edit7: 'abc' },
      message: /^не правильно введена граница чуствительности!/ },
    { name: 'a threshold that is not a number, points', controls: { RadioButton4: true, Edit7: 'abc' },
      message: /^не правильно введена граница чуствительности!/ },
    { name: 'a zero scale', controls: { RadioButton3: true, Edit5: '0' },
      message: /^маштаб не должен быть равен нулю!/ },
  ];
  for (const bad of kBadValues) {
    test(`${bad.name} gets its message and writes nothing`, async () => {
      const { page } = session;
      await setControls(page, { RadioButton5: true, Edit7: '750', RadioButton3: true, Edit5: '1' });
      await setControls(page, bad.controls);
      let downloaded = false;
      page.once('download', () => { downloaded = true; });
      await page.click('#Button1');
      assert.match(await messageText(page), bad.message);
      await page.waitForFunction(() => !window.reliefPage.busy);
      assert.equal(downloaded, false);
      await setControls(page, { RadioButton5: true, Edit7: '750', RadioButton3: true, Edit5: '1' });
    });
  }

  test('the relief view draws, and follows a change of the depth', async () => {
    const { page } = session;
    await page.check('#ReliefViewButton');
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('экспорт: 1203 LINE'));
    const deep = await page.locator('#ReliefView1').screenshot();
    await page.fill('#Edit2', '10');
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('высоты 0 … 10 мм'));
    await page.waitForTimeout(200);
    const shallow = await page.locator('#ReliefView1').screenshot();
    assert.ok(!deep.equals(shallow), 'the view changed with the depth');
    // Nearly all of a blank frame is its background: a drawn one has the relief's colours.
    const share = await page.evaluate(() => {
      const canvas = document.getElementById('ReliefView1');
      const copy = new OffscreenCanvas(canvas.width, canvas.height);
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let drawn = 0;
      for (let at = 0; at < pixels.length; at += 4) {
        if (pixels[at] !== 52 || pixels[at + 1] !== 56 || pixels[at + 2] !== 64) ++drawn;
      }
      return drawn / (pixels.length / 4);
    });
    assert.ok(share > 0.1, `share of the frame drawn: ${share}`);
  });

  test('the relief view and its figures follow the true geometry', async () => {
    const { page } = session;
    await page.check('#ReliefViewButton');
    // Profiles between two rows follow the nearer one, or in the true geometry the lower one.
    await page.fill('#Edit6', '1,5');
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('831 LINE'));
    await page.waitForTimeout(200);
    const usual = await page.locator('#ReliefView1').screenshot();
    await page.check('#TrueGeometryCheckBox');
    // What the command line gives: reliefdxf-cli --true-geometry --step 1.5 --depth 10.
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('811 LINE'));
    assert.equal(await page.textContent('#ReliefFigures'),
      'габариты от (0; 0) до (64; 48) мм, высоты 0 … 10 мм\nпрофилей 33\nэкспорт: 811 LINE, 78,3 КБ');
    await page.waitForTimeout(200);
    const exact = await page.locator('#ReliefView1').screenshot();
    assert.ok(!usual.equals(exact), 'the profiles follow other rows');
    await page.uncheck('#TrueGeometryCheckBox');
    await page.fill('#Edit6', '1');
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('экспорт: 1203 LINE'));
  });

  test('a depth that does not convert marks its box and keeps the last view', async () => {
    const { page } = session;
    await page.fill('#Edit2', 'abc');
    await page.waitForFunction(() => document.getElementById('ReliefFigures').textContent.includes('не применено, исправьте: «МАХ глубина/высота»'));
    assert.match(await page.getAttribute('#Edit2', 'class'), /wrong/);
    assert.match(await page.textContent('#ReliefFigures'), /высоты 0 … 10 мм/);
    await page.fill('#Edit2', '50');
    await page.waitForFunction(() => !document.getElementById('Edit2').classList.contains('wrong'));
  });

  test('the height preview reads the colour under the pointer', async () => {
    const { page } = session;
    await page.check('#PictureViewButton');
    await page.check('#CheckBox1');
    const kPixels = [
      { x: 0, y: 0, labels: ['R=255', 'G=255', 'B=255', 'Сум=765'], height: 'Высота:-50 мм' },
      { x: 27, y: 3, labels: ['R=0', 'G=0', 'B=0', 'Сум=0'], height: 'Высота:0 мм' },
    ];
    for (const pixel of kPixels) {
      await page.hover('#Image1', { position: { x: pixel.x + 0.5, y: pixel.y + 0.5 } });
      await page.waitForFunction((height) => document.getElementById('Label12').textContent === height, pixel.height);
      const labels = [];
      for (const id of ['Label13', 'Label14', 'Label15', 'Label16']) labels.push(await page.textContent(`#${id}`));
      assert.deepEqual(labels, pixel.labels);
    }
    await page.uncheck('#CheckBox1');
  });

  const kNoPictures = [
    { name: 'notes.txt', bytes: Buffer.from('not a picture\n') },
    { name: 'cut.bmp', bytes: fs.readFileSync(kFace).subarray(0, 600) },
  ];
  for (const file of kNoPictures) {
    test(`${file.name} is refused, naming it, and the picture before stays`, async () => {
      const { page } = session;
      await page.setInputFiles('#OpenDialog1', { name: file.name, mimeType: 'application/octet-stream', buffer: file.bytes });
      assert.match(await messageText(page), new RegExp(file.name.replace('.', '\\.')));
      await page.waitForFunction(() => !window.reliefPage.busy);
      assert.equal(await page.inputValue('#Edit1'), 'face.bmp');
      assert.equal(await page.textContent('#Label2'), '64  x  48  pixel');
    });
  }

  test('opens a picture dropped on the page', async () => {
    const { page } = session;
    const bytes = fs.readFileSync(kFace).toString('base64');
    const count = await page.evaluate(() => window.reliefPage.openCount);
    await page.evaluate((base64) => {
      const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([data], 'dropped.bmp', { type: 'image/bmp' }));
      document.getElementById('ScrollBox1').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, bytes);
    await page.waitForFunction((before) => window.reliefPage.openCount > before, count);
    assert.equal(await page.inputValue('#Edit1'), 'dropped.bmp');
    const { name } = await exportDownload(page);
    assert.equal(name, 'dropped+.dxf');
  });
});

describe('a drawing too large to download', () => {
  const session = checkedSession();
  const picture = path.join(work, 'large.bmp');
  before(async () => {
    // Its points drawing takes about 330 MB.
    writePhotoBmp(picture, 2000, 1500);
    await openPicture(session.page, picture);
    await session.page.check('#RadioButton4');
  });

  test('is written to the file the user picks, with the command line\'s bytes', async () => {
    const { page } = session;
    // The picker answers with a file of the page's own storage, as a user picking a file would.
    await page.evaluate(() => {
      window.showSaveFilePicker = async ({ suggestedName }) => {
        window.pickedName = suggestedName;
        const root = await navigator.storage.getDirectory();
        return root.getFileHandle('picked.dxf', { create: true });
      };
    });
    await page.click('#Button1');
    await page.waitForFunction(() => document.getElementById('ExportStatus').textContent !== '', null, { timeout: 120_000 });
    assert.equal(await page.evaluate(() => window.pickedName), 'large+.dxf');
    const expectedFile = path.join(work, 'large+.dxf');
    execFileSync(path.join(kBuild, 'cli/reliefdxf-cli'), ['--quiet', '--mode', 'points', '-o', expectedFile, picture]);
    const expected = fs.readFileSync(expectedFile);
    const slices = [[0, 1 << 20], [expected.length / 2, 1 << 20], [expected.length - (1 << 20), 1 << 20]]
      .map(([at, size]) => [Math.floor(at), size]);
    const written = await page.evaluate(async (wanted) => {
      const root = await navigator.storage.getDirectory();
      const file = await (await root.getFileHandle('picked.dxf')).getFile();
      const parts = [];
      for (const [at, size] of wanted) {
        const bytes = new Uint8Array(await file.slice(at, at + size).arrayBuffer());
        parts.push(btoa(String.fromCharCode(...bytes.subarray(0, 65536))) + btoa(String.fromCharCode(...bytes.subarray(bytes.length - 65536))));
      }
      const scratch = [];
      for await (const name of (await root.getDirectoryHandle('drawings-in-progress', { create: true })).keys()) scratch.push(name);
      return { size: file.size, parts, scratch };
    }, slices);
    assert.equal(written.size, expected.length);
    slices.forEach(([at, size], k) => {
      const part = expected.subarray(at, at + size);
      const wanted = part.subarray(0, 65536).toString('base64') + part.subarray(part.length - 65536).toString('base64');
      assert.equal(written.parts[k], wanted, `bytes from ${at}`);
    });
    assert.deepEqual(written.scratch, [], 'no scratch file left');
  });

  test('cancelled, leaves the picked file and no scratch file', async () => {
    const { page } = session;
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const earlier = await (await root.getFileHandle('earlier.dxf', { create: true })).createWritable();
      await earlier.write('an earlier drawing');
      await earlier.close();
      window.showSaveFilePicker = async () => root.getFileHandle('earlier.dxf');
    });
    await page.click('#Button1');
    await page.waitForSelector('#ProgressDialog[open]');
    await page.click('#ProgressCancel');
    await page.waitForFunction(() => !window.reliefPage.busy);
    const left = await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const earlier = await (await (await root.getFileHandle('earlier.dxf')).getFile()).text();
      // The scratch file goes once its worker has let go of it.
      let scratch = null;
      for (let waited = 0; waited < 5000 && scratch !== 'gone'; waited += 100) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        scratch = await root.getDirectoryHandle('drawings-in-progress').then(() => 'there', () => 'gone');
      }
      return { earlier, scratch };
    });
    assert.deepEqual(left, { earlier: 'an earlier drawing', scratch: 'gone' });
    assert.equal(await page.textContent('#ExportStatus'), 'Отменено: large+.dxf не записан');
    assert.equal(await page.isVisible('#ProgressDialog'), false);
  });

  test('says so, with both sizes, when the browser\'s storage has too little room for it', async () => {
    const { page } = session;
    await page.evaluate(() => {
      window.savedEstimate = navigator.storage.estimate;
      navigator.storage.estimate = async () => ({ quota: 100_000_000, usage: 0 });
    });
    await page.click('#Button1');
    assert.match(await messageText(page), /^Чертёж займёт 330,\d МБ \(\d+ байт\).* не более 100,0 МБ/);
    await page.evaluate(() => { navigator.storage.estimate = window.savedEstimate; });
  });

  test('says why and how large where the browser cannot write to a picked file', async () => {
    const { page } = session;
    await page.evaluate(() => { delete window.showSaveFilePicker; window.showSaveFilePicker = undefined; });
    await page.click('#Button1');
    assert.match(await messageText(page), /^Чертёж займёт 330,\d МБ \(\d+ байт\)/);
  });
});

describe('the page in an English browser', () => {
  const session = checkedSession({ locale: 'en-US' });
  before(() => openPicture(session.page, kFace));

  const kScales = [
    { typed: '0.5', matrix: ['32', '24'] },
    { typed: '1.5e1', matrix: ['960', '720'] },
  ];
  for (const scale of kScales) {
    test(`reads the scale ${scale.typed} with a decimal point`, async () => {
      const { page } = session;
      await page.fill('#Edit5', scale.typed);
      await page.press('#Edit5', 'Enter');
      await page.waitForFunction((width) => document.getElementById('Edit3').value === width, scale.matrix[0]);
      assert.equal(await page.inputValue('#Edit4'), scale.matrix[1]);
    });
  }

  test('refuses a scale written with a comma', async () => {
    const { page } = session;
    await page.fill('#Edit5', '0,5');
    await page.press('#Edit5', 'Enter');
    assert.match(await messageText(page), /0,5/);
  });
});

describe('with the network cut', () => {
  const session = checkedSession();

  test('the page opened before still loads, opens and exports', async () => {
    const { page, context } = session;
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
      }
    });
    await session.server.close();
    await context.setOffline(true);
    await page.reload();
    await openPicture(page, kFace);
    const { name, bytes } = await exportDownload(page);
    assert.equal(name, 'face+.dxf');
    assert.ok(bytes.length > 200_000);
    await context.setOffline(false);
  });
});
