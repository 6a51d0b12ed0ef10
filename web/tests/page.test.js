// The page as a user meets it, in each browser engine: its defaults, its messages, the relief
// view, the height preview, cancelling, large drawings, other languages and no network.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { kBuild, kFace, forEachEngine, openPage } from './page_fixture.js';
import { writePhotoBmp } from './pictures.js';

const kCli = path.join(kBuild, 'cli/reliefdxf-cli');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'reliefdxf-page-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

/// A page of `engine` opened for a group's tests; once they are done, checks that it went
/// nowhere but its own origin and threw nothing.
function checkedSession(engine, options) {
  const session = {};
  before(async () => {
    session.page = await openPage(engine, options);
  });
  after(async () => {
    if (!session.page) return;
    const { errors, elsewhere } = await session.page.faults().catch((error) => ({ errors: [String(error)], elsewhere: [] }));
    await session.page.close();
    assert.deepEqual(elsewhere, [], 'requests outside the page\'s origin');
    assert.deepEqual(errors, [], 'errors thrown in the page');
  });
  return session;
}

/// Counts the pixels of the relief view that are not its background, and a digest of them.
function viewPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('ReliefView1');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let drawn = 0;
    let digest = 0;
    for (let at = 0; at < pixels.length; at += 4) {
      if (pixels[at] !== 52 || pixels[at + 1] !== 56 || pixels[at + 2] !== 64) ++drawn;
      digest = (digest * 31 + pixels[at] + pixels[at + 1] * 7 + pixels[at + 2] * 13) >>> 0;
    }
    return { share: drawn / (pixels.length / 4), digest };
  });
}

/// Waits until the lines under the view include `text`.
const waitForFigures = (page, text) =>
  page.waitFor((text) => document.getElementById('ReliefFigures').textContent.includes(text), text);

test('the page\'s first load transfers at most 2 MB, compressed as a server sends it', () => {
  // The page stores every one of its files for use without the network on its first visit.
  const folder = path.join(kBuild, 'web');
  let bytes = 0;
  for (const name of fs.readdirSync(folder, { recursive: true })) {
    const file = path.join(folder, name);
    if (fs.statSync(file).isFile()) bytes += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
  }
  assert.ok(bytes <= 2 * 1024 * 1024, `${bytes} bytes`);
});

forEachEngine((engine) => {
  describe('a new page', () => {
    const session = checkedSession(engine);

    test('starts with every control at its default', async () => {
      const { page } = session;
      const values = { Edit1: 'Edit1', Edit2: '50', Edit3: 'Edit3', Edit4: 'Edit4', Edit5: '1', Edit6: '1', Edit7: '750', MeshStepEdit: '1', MeshBaseEdit: '' };
      for (const [id, value] of Object.entries(values)) assert.equal(await page.value(id), value, id);
      const texts = { Button1: 'Экспорт', Button2: 'открыть', Label2: '----', Label12: 'Высота: ', Label16: 'Сум=' };
      for (const [id, text] of Object.entries(texts)) assert.equal(await page.text(id), text, id);
      const checked = { RadioButton2: true, RadioButton1: false, RadioButton3: true, RadioButton4: false, RadioButton5: false, MeshRadioButton: false, CheckBox1: false, PolylineCheckBox: false };
      for (const [id, state] of Object.entries(checked)) assert.equal(await page.isChecked(id), state, id);
      assert.equal(await page.attribute('OpenDialog1', 'type'), 'file');
      for (const id of ['MeshStepEdit', 'MeshBaseEdit', 'Edit7']) assert.ok(await page.isDisabled(id), id);
    });

    test('a matrix size typed before any picture is refused', async () => {
      const { page } = session;
      await page.fill('Edit3', '100');
      await page.press('Edit3', 'Enter');
      assert.match(await page.messageText(), /^не правильно введен размер!/);
    });

    test('an export before any picture says to open one', async () => {
      const { page } = session;
      await page.click('Button1');
      assert.match(await page.messageText(), /^Рисунок не открыт: откройте его кнопкой «открыть»/);
    });

    test('a scale that is not a number is said at once, naming its box', async () => {
      const { page } = session;
      await page.fill('Edit5', 'abc');
      await page.press('Edit5', 'Enter');
      assert.match(await page.messageText(), /«масштаб».*«abc».*\n.*0,5/s);
      await page.fill('Edit5', '1');
    });
  });

  describe('with the face opened', () => {
    const session = checkedSession(engine);
    before(() => session.page.openPicture(kFace));

    test('shows its size and matrix, and names the drawing after it', async () => {
      const { page } = session;
      assert.equal(await page.text('Label2'), '64  x  48  pixel');
      assert.equal(await page.value('Edit1'), 'face.bmp');
      assert.equal(await page.value('Edit3'), '64');
      assert.equal(await page.value('Edit4'), '48');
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
      test(`${bad.name} gets its message, writes nothing and keeps the last status`, async () => {
        const { page } = session;
        await page.setControls({ RadioButton5: true, Edit7: '750', RadioButton3: true, Edit5: '1' });
        await page.setControls(bad.controls);
        await page.evaluate(() => { document.getElementById('ExportStatus').textContent = 'the last drawing written'; });
        await page.click('Button1');
        assert.match(await page.messageText(), bad.message);
        await page.idle();
        assert.equal(await page.text('ExportStatus'), 'the last drawing written');
        await page.setControls({ RadioButton5: true, Edit7: '750', RadioButton3: true, Edit5: '1' });
      });
    }

    test('the relief view draws, and follows a change of the depth', async () => {
      const { page } = session;
      await page.setChecked('ReliefViewButton', true);
      await waitForFigures(page, 'экспорт: 1203 LINE');
      await waitForFigures(page, 'профилей 49');
      await page.waitFor(() => window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
      const deep = await viewPixels(page);
      await page.fill('Edit2', '10');
      await waitForFigures(page, 'высоты 0 … 10 мм');
      await page.waitFor(() => window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
      const shallow = await viewPixels(page);
      assert.notEqual(deep.digest, shallow.digest, 'the view changed with the depth');
      // Nearly all of a blank frame is its background: a drawn one has the relief's colours.
      assert.ok(shallow.share > 0.1, `share of the frame drawn: ${shallow.share}`);
      assert.equal(await page.text('ReliefFigures'),
        'матрица 64 x 48 мм, высоты 0 … 10 мм\nпрофилей 49\nэкспорт: 1203 LINE, 239,9 КБ');
    });

    test('the relief view and its figures follow the true geometry', async () => {
      const { page } = session;
      await page.setChecked('ReliefViewButton', true);
      // Profiles between two rows follow the nearer one, or in the true geometry the lower one.
      await page.fill('Edit6', '1,5');
      await waitForFigures(page, '831 LINE');
      await page.waitFor(() => window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
      const usual = await viewPixels(page);
      await page.setChecked('TrueGeometryCheckBox', true);
      // What the command line gives: reliefdxf-cli --true-geometry --step 1.5 --depth 10.
      await waitForFigures(page, '811 LINE');
      await waitForFigures(page, 'профилей 33');
      assert.equal(await page.text('ReliefFigures'),
        'габариты от (0; 0) до (64; 48) мм, высоты 0 … 10 мм\nпрофилей 33\nэкспорт: 811 LINE, 78,3 КБ');
      await page.waitFor(() => window.reliefPage.settingsDrawn === window.reliefPage.settingsShown);
      const exact = await viewPixels(page);
      assert.notEqual(usual.digest, exact.digest, 'the profiles follow other rows');
      await page.setChecked('TrueGeometryCheckBox', false);
      await page.fill('Edit6', '1');
      await waitForFigures(page, 'экспорт: 1203 LINE');
    });

    test('automatic heights raise a flat relief only, and an STL base shows the solid', async () => {
      const { page } = session;
      await page.setChecked('ReliefViewButton', true);
      // 10 mm deep on a 64 mm matrix is drawn as it is; 1 mm deep, ten times a tenth of it.
      const exaggerate = (value) => page.evaluate((value) => {
        const choice = document.getElementById('HeightExaggeration');
        choice.value = value;
        choice.dispatchEvent(new Event('change', { bubbles: true }));
      }, value);
      await page.fill('Edit2', '10');
      await exaggerate('');
      await waitForFigures(page, 'экспорт: 1203 LINE');
      assert.match(await page.text('ReliefFigures'), /^матрица 64 x 48 мм, высоты 0 … 10 мм\n/);
      await page.fill('Edit2', '1');
      await waitForFigures(page, 'высоты 0 … 1 мм, в рельефе ×6,4');
      await exaggerate('1');
      await page.setControls({ Edit2: '10', RadioButton1: true, MeshRadioButton: true,
        MeshBaseEdit: '5' });
      await waitForFigures(page, 'матрица 64 x 48 мм, высоты -10 … 0 мм, с основанием -15 … 0 мм');
      await page.setControls({ MeshBaseEdit: '', RadioButton3: true, RadioButton2: true });
      await waitForFigures(page, 'экспорт: 1203 LINE');
    });

    test('a depth that does not convert marks its box, keeps the last view and its size', async () => {
      const { page } = session;
      await page.setChecked('ReliefViewButton', true);
      const viewHeight = () => page.evaluate(() => document.getElementById('ReliefView1').getBoundingClientRect().height);
      const before = await viewHeight();
      await page.fill('Edit2', 'abc');
      await waitForFigures(page, 'не применено, исправьте: «МАХ глубина/высота»');
      assert.match(await page.attribute('Edit2', 'class'), /wrong/);
      assert.match(await page.text('ReliefFigures'), /высоты 0 … 10 мм/);
      assert.equal(await viewHeight(), before, 'the line more under the view leaves the view as it was');
      await page.fill('Edit2', '50');
      await page.waitFor(() => !document.getElementById('Edit2').classList.contains('wrong'));
    });

    test('the height preview reads the colour under the pointer', async () => {
      const { page } = session;
      await page.setChecked('PictureViewButton', true);
      await page.setChecked('CheckBox1', true);
      const kPixels = [
        { x: 0, y: 0, labels: ['R=255', 'G=255', 'B=255', 'Сум=765'], height: 'Высота:-50 мм' },
        { x: 27, y: 3, labels: ['R=0', 'G=0', 'B=0', 'Сум=0'], height: 'Высота:0 мм' },
      ];
      for (const pixel of kPixels) {
        await page.hover('Image1', pixel.x + 0.5, pixel.y + 0.5);
        await page.waitFor((height) => document.getElementById('Label12').textContent === height, pixel.height);
        const labels = [];
        for (const id of ['Label13', 'Label14', 'Label15', 'Label16']) labels.push(await page.text(id));
        assert.deepEqual(labels, pixel.labels);
      }
      await page.setChecked('CheckBox1', false);
    });

    // What the command line says of each, in Russian.
    const face = fs.readFileSync(kFace);
    const kBadFiles = [
      { name: 'notes.txt', bytes: Buffer.from('not a picture\n'),
        message: /^Не удалось открыть рисунок «notes\.txt»:\nфайл пуст, повреждён или это рисунок в формате, который программа не читает\.$/ },
      { name: 'empty.bmp', bytes: Buffer.alloc(0), message: /^Не удалось открыть рисунок «empty\.bmp»:\nфайл пуст\.$/ },
      { name: 'cut.bmp', bytes: face.subarray(0, 600),
        message: /^Не удалось открыть рисунок «cut\.bmp»:\nфайл обрезан: его 64 x 48 пикселей занимают 9270 байт, а в нём 600\.$/ },
      { name: 'huge.bmp', bytes: (() => { const b = Buffer.from(face); b.writeInt32LE(100000, 18); b.writeInt32LE(100000, 22); return b; })(),
        message: /^Не удалось открыть рисунок «huge\.bmp»:\nзаголовок называет 100000 x 100000 пикселей, больше, чем может вместить файл в 9270 байт\.$/ },
      { name: 'broken.png', bytes: Buffer.concat([fs.readFileSync(path.join(path.dirname(kFace), '../web/tests/fixtures/sky.png')).subarray(0, 60), Buffer.alloc(40, 7)]),
        message: /^Не удалось открыть рисунок «broken\.png»:\n.*(обрезан|повреждены)/ },
    ];
    for (const file of kBadFiles) {
      test(`${file.name} is refused with the command line's reason, and the picture before stays`, async () => {
        const { page } = session;
        await page.chooseFile(file);
        assert.match(await page.messageText(), file.message);
        await page.idle();
        assert.equal(await page.value('Edit1'), 'face.bmp');
        assert.equal(await page.text('Label2'), '64  x  48  pixel');
      });
    }

    test('greys out "Экспорт" while a picture opens', async () => {
      const { page } = session;
      const large = path.join(work, `opening-${engine}.bmp`);
      writePhotoBmp(large, 3000, 2000);
      await page.chooseFile(large);
      await page.waitFor(() => window.reliefPage.busy);
      assert.equal(await page.isDisabled('Button1'), true, 'greyed out while the picture opens');
      fs.rmSync(large);
      await page.waitForWithin(120_000, () => !window.reliefPage.busy);
      assert.equal(await page.isDisabled('Button1'), false);
      await page.openPicture(kFace);
    });

    test('opens a picture dropped on the page', async () => {
      const { page } = session;
      const count = await page.evaluate(() => window.reliefPage.openCount);
      await page.evaluate(async (base64) => {
        const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], 'dropped.bmp', { type: 'image/bmp' }));
        document.getElementById('ScrollBox1').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
      }, face.toString('base64'));
      await page.waitFor((before) => window.reliefPage.openCount > before && !window.reliefPage.busy, count);
      assert.equal(await page.value('Edit1'), 'dropped.bmp');
      const { name } = await page.exportDownload();
      assert.equal(name, 'dropped+.dxf');
      assert.match(await page.text('ExportStatus'), /dropped\+\.dxf/);
    });
  });

  describe('a drawing too large to gather in memory', () => {
    const session = checkedSession(engine);
    const picture = path.join(work, `large-${engine}.bmp`);
    let expected = null;
    before(async () => {
      // Its points drawing takes about 330 MB.
      writePhotoBmp(picture, 2000, 1500);
      await session.page.openPicture(picture);
      await session.page.setChecked('RadioButton4', true);
      const output = path.join(work, `large-${engine}+.dxf`);
      execFileSync(kCli, ['--quiet', '--mode', 'points', '-o', output, picture]);
      expected = crypto.createHash('sha256').update(fs.readFileSync(output)).digest('hex');
      fs.rmSync(output);
    });

    test('streams to a download with the command line\'s bytes', async () => {
      const { page } = session;
      // A browser without the file picker: Firefox, Safari, or a Chromium that turns it off.
      await page.evaluate(() => { window.showSaveFilePicker = undefined; });
      const { name, bytes } = await page.exportDownload(240_000);
      assert.equal(name, `large-${engine}+.dxf`);
      assert.equal(crypto.createHash('sha256').update(bytes).digest('hex'), expected);
      assert.match(await page.text('ExportStatus'), new RegExp(`large-${engine}\\+\\.dxf`));
    });

    test('says so, with both sizes, when the disk has too little room for it', async (t) => {
      const { page } = session;
      if (!await page.evaluate(() => Boolean(navigator.storage?.estimate))) {
        t.skip('this engine does not estimate the room left (no navigator.storage)');
        return;
      }
      await page.evaluate(() => {
        window.savedEstimate = navigator.storage.estimate;
        navigator.storage.estimate = async () => ({ quota: 100_000_000, usage: 0 });
      });
      await page.click('Button1');
      assert.match(await page.messageText(), /^Чертёж займёт 330,\d МБ \(\d+ байт\).* не более 100,0 МБ/);
      await page.evaluate(() => { navigator.storage.estimate = window.savedEstimate; });
    });

    if (engine !== 'chromium') return;

    test('is written to the file the user picks, with the command line\'s bytes', async () => {
      const { page } = session;
      // The picker answers with a file of the page's own storage, as a user picking a file would.
      await page.evaluate(() => {
        delete window.showSaveFilePicker;
        const picker = window.showSaveFilePicker;
        window.showSaveFilePicker = async (options) => {
          window.pickedName = options.suggestedName;
          const root = await navigator.storage.getDirectory();
          return root.getFileHandle('picked.dxf', { create: true });
        };
        window.realPicker = picker;
      });
      await page.click('Button1');
      await page.waitForWithin(240_000, () => window.reliefPage.lastExport?.name === 'large-chromium+.dxf' && !window.reliefPage.busy);
      assert.equal(await page.evaluate(() => window.pickedName), 'large-chromium+.dxf');
      const written = await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const file = await (await root.getFileHandle('picked.dxf')).getFile();
        const digest = await crypto.subtle.digest('SHA-256', await file.arrayBuffer());
        return { size: file.size, digest: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('') };
      });
      assert.equal(written.digest, expected, `${written.size} bytes`);
    });

    test('cancelled, leaves the picked file as it was', async () => {
      const { page } = session;
      await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        const earlier = await (await root.getFileHandle('earlier.dxf', { create: true })).createWritable();
        await earlier.write('an earlier drawing');
        await earlier.close();
        window.showSaveFilePicker = async () => root.getFileHandle('earlier.dxf');
      });
      await page.click('Button1');
      await page.waitFor(() => document.getElementById('ProgressDialog').open);
      await page.click('ProgressCancel');
      await page.idle();
      const earlier = await page.evaluate(async () => {
        const root = await navigator.storage.getDirectory();
        return (await (await root.getFileHandle('earlier.dxf')).getFile()).text();
      });
      assert.equal(earlier, 'an earlier drawing');
      assert.equal(await page.text('ExportStatus'), 'Отменено: large-chromium+.dxf не записан');
      assert.equal(await page.isOpen('ProgressDialog'), false);
    });

    test('says why, with its size, where the page is not under its service worker', async () => {
      const { page } = session;
      await page.evaluate(() => Object.defineProperty(navigator, 'serviceWorker', { value: undefined }));
      await page.click('Button1');
      assert.match(await page.messageText(), /^Чертёж займёт 330,\d МБ \(\d+ байт\): .*сервис-воркер/);
    });
  });

  describe('the page in an English browser', () => {
    const session = checkedSession(engine, { locale: 'en-US' });
    before(() => session.page.openPicture(kFace));

    const kScales = [
      { typed: '0.5', matrix: ['32', '24'] },
      { typed: '1.5e1', matrix: ['960', '720'] },
    ];
    for (const scale of kScales) {
      test(`reads the scale ${scale.typed} with a decimal point`, async () => {
        const { page } = session;
        await page.fill('Edit5', scale.typed);
        await page.press('Edit5', 'Enter');
        await page.waitFor((width) => document.getElementById('Edit3').value === width, scale.matrix[0]);
        assert.equal(await page.value('Edit4'), scale.matrix[1]);
      });
    }

    test('refuses a scale written with a comma', async () => {
      const { page } = session;
      await page.fill('Edit5', '0,5');
      await page.press('Edit5', 'Enter');
      assert.match(await page.messageText(), /0,5/);
    });
  });

  describe('with the network cut', () => {
    const session = checkedSession(engine);

    test('the page opened before still loads, opens and exports', async () => {
      const { page } = session;
      await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        if (!navigator.serviceWorker.controller) {
          await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
        }
      });
      const face = fs.readFileSync(kFace);
      await page.server.close();
      await page.tab.reload();
      await page.waitFor(() => window.reliefPage !== undefined && navigator.serviceWorker.controller);
      await page.evaluate((base64) => {
        const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([data], 'face.bmp'));
        const input = document.getElementById('OpenDialog1');
        input.files = transfer.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, face.toString('base64'));
      await page.waitFor(() => window.reliefPage.openCount > 0 && !window.reliefPage.busy);
      const { name, bytes } = await page.exportDownload();
      assert.equal(name, 'face+.dxf');
      assert.ok(bytes.length > 200_000);
    });
  });
});

// WebKit passes the C locale on as the browser's language, which Intl refuses.
forEachEngine((engine) => {
  describe('the page under the C locale', () => {
    const session = checkedSession(engine, { locale: 'C.UTF-8' });

    test('reads and shows numbers with a decimal point', async () => {
      const { page } = session;
      await page.openPicture(kFace);
      assert.equal(await page.value('Edit3'), '64');
      await page.fill('Edit5', '0.5');
      await page.press('Edit5', 'Enter');
      await page.waitFor(() => document.getElementById('Edit3').value === '32');
      const { name } = await page.exportDownload();
      assert.equal(name, 'face+.dxf');
    });
  });
}, ['webkit']);
