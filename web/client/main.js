// The page: the window's controls, read and filled as the window's handlers do, over a worker
// that holds the picture. Each export runs in a worker of its own, ended by "Отмена".
import { CoreWorker, Cancelled } from './core_worker.js';
import { decodeWithBrowser } from './browser_decoder.js';
import { ReliefView } from './relief_view.js';
import { decimalSeparator } from './separator.js';
import { saveDrawing, removeScratchFiles } from './save_drawing.js';
import { kDownloadLimit } from '../shared/limits.js';

const $ = (id) => document.getElementById(id);
// How long an export or a load runs before its progress window opens.
const kProgressDelay = 500;

/// The opened picture: its name, size and pixels (kept for the exports' workers).
const doc = { name: '', width: 0, height: 0, rgb: null, grid: null };
let pictureWorker = new CoreWorker();
/// The worker the next export runs in, started with the picture ahead of the click.
let exporter = null;

function prepareExporter() {
  exporter?.worker.terminate(new Cancelled());
  const worker = new CoreWorker();
  let ready = Promise.resolve();
  if (doc.rgb) {
    const pixels = doc.rgb.slice();
    ready = worker.call('openRgb', [pixels, doc.width, doc.height], {}, [pixels.buffer]);
    // A worker ended before an export awaits it (another picture opened, an export that stopped
    // before writing) fails this call with nobody to hear it.
    ready.catch(() => {});
  }
  exporter = { worker, ready };
}

let busy = false;
/// What scripts driving the page (its tests, the benchmark) wait for.
window.reliefPage = { get busy() { return busy; }, openCount: 0, settingsShown: 0, settingsDrawn: 0, lastExport: null };

const view = new ReliefView($('ReliefView1'), (figures, changed) => {
  window.reliefPage.settingsDrawn = window.reliefPage.settingsShown;
  if (changed) showFigures();
});
const figures = { exported: '', problems: [], measuring: false, waiting: null };

function settingsFromControls() {
  const mode = document.querySelector('input[name=mode]:checked').value;
  return {
    maxDepth: $('Edit2').value,
    scale: $('Edit5').value,
    matrixWidth: $('Edit3').value,
    matrixHeight: $('Edit4').value,
    lineStep: $('Edit6').value,
    threshold: $('Edit7').value,
    concave: $('RadioButton1').checked,
    // A mesh is the surface the point export describes.
    mode: mode === 'mesh' ? 'points' : mode,
    mesh: mode === 'mesh',
    polylines: $('PolylineCheckBox').checked,
    trueGeometry: $('TrueGeometryCheckBox').checked,
    meshStep: $('MeshStepEdit').value,
    meshBase: $('MeshBaseEdit').value,
    // How many times higher the view draws the heights; null: it picks.
    exaggeration: $('HeightExaggeration').value === '' ? null : Number($('HeightExaggeration').value),
    separator: decimalSeparator(),
  };
}

// Boxes and dialogs --------------------------------------------------------------------------

function showMessage(text) {
  $('MessageText').textContent = text;
  const dialog = $('MessageDialog');
  if (!dialog.open) dialog.showModal();
  return new Promise((resolve) => dialog.addEventListener('close', resolve, { once: true }));
}

async function showFailure(failure) {
  await showMessage(failure.text);
}

/// Shows a number in a box from its first digit.
function showNumber(box, text) {
  box.value = text;
  box.setSelectionRange(0, 0);
  box.scrollLeft = 0;
}

/// A progress window for a task, opened once the task has run a while; `onCancel` stops it.
function progressWindow(title, onCancel, text = '') {
  const dialog = $('ProgressDialog');
  $('ProgressTitle').textContent = title;
  $('ProgressBar').removeAttribute('value');
  $('ProgressText').textContent = text;
  const timer = setTimeout(() => dialog.showModal(), kProgressDelay);
  const cancel = () => onCancel();
  $('ProgressCancel').addEventListener('click', cancel);
  const onEscape = (event) => {
    event.preventDefault();
    onCancel();
  };
  dialog.addEventListener('cancel', onEscape);
  return {
    advance({ fraction, text }) {
      $('ProgressBar').value = fraction;
      $('ProgressText').textContent = text;
    },
    /// The drawing is complete and being copied into the picked file.
    copying() {
      $('ProgressBar').removeAttribute('value');
      $('ProgressText').textContent = 'Запись в выбранный файл...';
    },
    close() {
      clearTimeout(timer);
      $('ProgressCancel').removeEventListener('click', cancel);
      dialog.removeEventListener('cancel', onEscape);
      if (dialog.open) dialog.close();
    },
  };
}

// Opening a picture ---------------------------------------------------------------------------

/// Loads the file in a worker of its own: the picture before stays, with its worker, until
/// the new one has loaded; a failed or cancelled load leaves everything as it was.
async function openPicture(file) {
  if (busy || !file) return;
  busy = true;
  const loader = new CoreWorker();
  // The worker reads the picture to its end in one call: a busy bar, and no share read.
  const progress = progressWindow('Открытие рисунка', () => loader.terminate(new Cancelled()),
    await pictureWorker.call('readingPictureText'));
  try {
    let opened = await loader.call('openFile', [file]);
    if (!opened.ok && opened.other) {
      let decoded = null;
      try {
        decoded = await decodeWithBrowser(file, opened.unturning);
      } catch {
        opened = await loader.call('pictureFailure', [file.name]);
      }
      if (decoded) {
        opened = await loader.call('openRgba', [decoded.rgba, decoded.width, decoded.height], {},
          [decoded.rgba.buffer]);
      }
    }
    if (!opened.ok) {
      progress.close();
      loader.terminate(new Cancelled());
      await showFailure(opened);
      return;
    }
    const rgb = await loader.call('pixels');
    const grid = await loader.call('buildGrid');
    pictureWorker.terminate(new Cancelled());
    pictureWorker = loader;
    Object.assign(doc, { name: file.name, width: opened.width, height: opened.height, rgb, grid });
    showPicture();
  } catch (error) {
    if (!(error instanceof Cancelled)) {
      loader.terminate(new Cancelled());
      progress.close();
      await showMessage(String(error.message || error));
    }
  } finally {
    progress.close();
    busy = false;
  }
}

function showPicture() {
  $('Edit1').value = doc.name;
  const canvas = $('Image1');
  canvas.width = Math.max(doc.width, 1);
  canvas.height = Math.max(doc.height, 1);
  if (doc.width > 0 && doc.height > 0) {
    const image = new ImageData(doc.width, doc.height);
    for (let from = 0, to = 0; from < doc.rgb.length; from += 3, to += 4) {
      image.data[to] = doc.rgb[from];
      image.data[to + 1] = doc.rgb[from + 1];
      image.data[to + 2] = doc.rgb[from + 2];
      image.data[to + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
  }
  $('Label2').textContent = `${doc.width}  x  ${doc.height}  pixel`;
  ++window.reliefPage.openCount;
  $('ExportStatus').textContent = '';
  prepareExporter();
  zoom_matr().then(() => {
    view.setGrid(doc.grid);
    refreshRelief();
  });
}

// Matrix sizing --------------------------------------------------------------------------------

/// The matrix size from the picture's size and the scale; silent when it cannot be computed.
async function zoom_matr() {
  if (!doc.grid) return;
  const separator = decimalSeparator();
  // Both sides are shown at once: one shown while the other is still asked for would pair the
  // new width with the old height, for the user and for an export started in between.
  const [width, height] = await Promise.all([doc.width, doc.height].map((pixels) =>
    pictureWorker.call('matrixSide', [pixels, $('Edit5').value, separator])));
  if (width === null) return;
  showNumber($('Edit3'), width);
  if (height !== null) showNumber($('Edit4'), height);
  refreshRelief();
}

async function scaleFromMatrixSide(box, pixels) {
  const result = await pictureWorker.call('scaleForSide', [box.value, pixels, decimalSeparator()]);
  if (!result.ok) return showFailure(result);
  showNumber($('Edit5'), result.scale);
  await zoom_matr();
}

function onEnter(box, handler) {
  box.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !busy) handler();
  });
}

onEnter($('Edit3'), () => scaleFromMatrixSide($('Edit3'), doc.grid ? doc.width : 0));
onEnter($('Edit4'), () => scaleFromMatrixSide($('Edit4'), doc.grid ? doc.height : 0));
onEnter($('Edit5'), async () => {
  // The matrix size follows silently; a scale that does not convert is said at once rather
  // than at the next export.
  const result = await pictureWorker.call('checkScale', [$('Edit5').value, decimalSeparator()]);
  if (!result.ok) return showFailure(result);
  await zoom_matr();
});

// The relief view and its figures ----------------------------------------------------------------

const kBoxes = {
  maxDepth: 'Edit2', scale: 'Edit5', matrixHeight: 'Edit4', lineStep: 'Edit6', threshold: 'Edit7',
  meshStep: 'MeshStepEdit', meshBase: 'MeshBaseEdit',
};
let viewGeneration = 0;

function reliefActive() {
  return $('ReliefViewButton').checked;
}

/// Reads the settings again, marks the boxes the export could not use, and redraws.
async function refreshRelief() {
  const generation = ++viewGeneration;
  if (!reliefActive() || !doc.grid) {
    markBoxes([]);
    showFigures();
    return;
  }
  const settings = settingsFromControls();
  const reading = await pictureWorker.call('readView', [settings]);
  if (generation !== viewGeneration) return;
  markBoxes(reading.problems);
  figures.problems = reading.problems;
  if (reading.view) {
    view.show(settings.mode, reading.view);
    window.reliefPage.settingsShown = generation;
    measure(settings);
  }
  showFigures();
}

function markBoxes(problems) {
  for (const [field, id] of Object.entries(kBoxes)) {
    const problem = problems.find((each) => each.field === field);
    $(id).classList.toggle('wrong', Boolean(problem));
    $(id).title = problem ? problem.message : '';
  }
}

/// Counts what the export would write; a request made while one is counted replaces any
/// other waiting.
async function measure(settings) {
  if (figures.measuring) {
    figures.waiting = settings;
    return;
  }
  figures.measuring = true;
  const worker = pictureWorker;
  const result = await worker.call(settings.mesh ? 'measureMesh' : 'measureExport', [settings])
    .catch(() => null);
  if (worker !== pictureWorker) return;
  figures.measuring = false;
  // What the export would refuse is said in place of its figures.
  figures.exported = !result ? '' : result.ok ? result.text : result.figures;
  if (figures.waiting) {
    const next = figures.waiting;
    figures.waiting = null;
    measure(next);
  }
  showFigures();
}

async function showFigures() {
  const separator = decimalSeparator();
  const lines = await pictureWorker.call('figureLines', [
    Boolean(doc.grid), view.view !== null, view.figures.profiles, view.figures.profileEvery,
    view.figures.lastProfile, figures.exported, figures.problems.map((p) => p.field), separator]);
  $('ReliefFigures').textContent = lines;
}

for (const id of ['Edit2', 'Edit4', 'Edit5', 'Edit6', 'Edit7', 'MeshStepEdit', 'MeshBaseEdit'])
  $(id).addEventListener('input', refreshRelief);
$('HeightExaggeration').addEventListener('change', refreshRelief);
for (const id of ['RadioButton1', 'RadioButton2', 'RadioButton3', 'RadioButton4', 'RadioButton5',
  'MeshRadioButton', 'PolylineCheckBox', 'TrueGeometryCheckBox'])
  $(id).addEventListener('change', () => {
    enableModeSettings();
    refreshRelief();
  });

/// Each mode's own settings can be changed only while the mode is chosen.
function enableModeSettings() {
  $('PolylineCheckBox').disabled = !$('RadioButton3').checked;
  // Both point exports check the threshold, so it stays open to correction in both.
  $('Edit7').disabled = !$('RadioButton4').checked && !$('RadioButton5').checked;
  $('MeshBaseEdit').disabled = !$('MeshRadioButton').checked;
  $('MeshStepEdit').disabled = !$('MeshRadioButton').checked;
}

for (const id of ['PictureViewButton', 'ReliefViewButton']) {
  $(id).addEventListener('change', () => {
    $('ScrollBox1').hidden = reliefActive();
    $('ReliefPage').hidden = !reliefActive();
    view.requestFrame();
    refreshRelief();
  });
}

// Export ---------------------------------------------------------------------------------------

async function Button1Click() {
  if (busy) return;
  busy = true;
  $('ExportStatus').textContent = '';
  const settings = settingsFromControls();
  const started = performance.now();
  const { worker, ready } = exporter;
  exporter = null;
  let progress = null;
  try {
    // Where the drawing goes depends on its size, known before it is written; a large one needs
    // the user's file, picked while the click still counts.
    const size = await pictureWorker.call(settings.mesh ? 'measureMesh' : 'measureExport', [settings]);
    let file = null;
    if (size.ok && size.bytes >= kDownloadLimit) {
      // The drawing is written to the page's storage before it is copied out.
      const storage = await navigator.storage?.estimate?.();
      if (storage && storage.quota - storage.usage < size.bytes) {
        await showMessage(await pictureWorker.call('noRoomInStorage',
          [size.bytes, storage.quota - storage.usage, decimalSeparator()]));
        return;
      }
      file = await pickFileFor(size, settings.mesh);
      if (!file) return;
    }
    const saving = new AbortController();
    progress = progressWindow('Экспорт', () => {
      worker.terminate(new Cancelled());
      saving.abort();
    });
    await ready;
    const result = await worker.call('exportDrawing',
      [settings, settings.mesh, doc.name, size.ok ? size.bytes : 0],
      { onProgress: (p) => progress.advance(p) });
    if (!result.ok) {
      progress.close();
      await showFailure(result);
      return;
    }
    const exported = performance.now();
    progress.copying();
    await saveDrawing(result, file, saving.signal);
    window.reliefPage.lastExport = { exportSeconds: (exported - started) / 1000,
      savedSeconds: (performance.now() - started) / 1000, bytes: result.bytes };
    const seconds = (performance.now() - started) / 1000;
    $('ExportStatus').textContent = await pictureWorker.call('exportSummary',
      [result.name, result.entities, settings.mesh, result.bytes, seconds, decimalSeparator()]);
    $('ExportStatus').title = result.name;
  } catch (error) {
    if (error instanceof Cancelled || error.name === 'AbortError') {
      const name = await pictureWorker.call('outputName', [doc.name, settings.mesh]);
      $('ExportStatus').textContent = await pictureWorker.call('cancelledSummary', [name]);
    } else {
      progress?.close();
      await showMessage(String(error.message || error));
    }
  } finally {
    progress?.close();
    worker.terminate(new Cancelled());
    prepareExporter();
    // A cancelled or failed large drawing leaves its scratch file behind.
    removeScratchFiles();
    busy = false;
  }
}

/// The file a drawing too large to download goes to, or null (said why) when the browser
/// cannot write one or the user cancelled.
async function pickFileFor(size, mesh) {
  const name = await pictureWorker.call('outputName', [doc.name, mesh]);
  if (!window.showSaveFilePicker) {
    await showMessage(await pictureWorker.call('tooLargeToDownload', [size.bytes, decimalSeparator()]));
    return null;
  }
  try {
    return await window.showSaveFilePicker({ suggestedName: name });
  } catch (error) {
    if (error.name === 'AbortError') return null;
    throw error;
  }
}

$('Button1').addEventListener('click', Button1Click);
$('Button2').addEventListener('click', () => {
  if (!busy) $('OpenDialog1').click();
});
$('OpenDialog1').addEventListener('change', () => {
  const file = $('OpenDialog1').files[0];
  $('OpenDialog1').value = '';
  openPicture(file);
});
document.addEventListener('dragover', (event) => {
  if (busy || !event.dataTransfer.types.includes('Files')) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = 'copy';
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  if (!busy) openPicture(event.dataTransfer.files[0]);
});

// Height preview -------------------------------------------------------------------------------

/// Where the pointer is over the picture or the relief, in the canvas's own pixels.
let pointer = null;
for (const id of ['Image1', 'ReliefView1']) {
  $(id).addEventListener('pointermove', (event) => { pointer = { id, x: event.offsetX, y: event.offsetY }; });
  $(id).addEventListener('pointerleave', () => { pointer = null; });
}

function colorUnderPointer() {
  if (!pointer) return null;
  if (pointer.id === 'ReliefView1') return reliefActive() ? view.colorAt(pointer.x, pointer.y) : null;
  const x = Math.floor(pointer.x), y = Math.floor(pointer.y);
  if (!doc.rgb || x < 0 || y < 0 || x >= doc.width || y >= doc.height) return null;
  const at = (y * doc.width + x) * 3;
  return { r: doc.rgb[at], g: doc.rgb[at + 1], b: doc.rgb[at + 2] };
}

/// While the preview is on: the colour under the pointer, its sum and the height it gives.
async function Timer1Timer() {
  if (!$('CheckBox1').checked || busy) return;
  const color = colorUnderPointer();
  if (!color) return;
  const sum = color.r + color.g + color.b;
  $('Panel1').style.background = `rgb(${color.r}, ${color.g}, ${color.b})`;
  $('Label13').textContent = `R=${color.r}`;
  $('Label14').textContent = `G=${color.g}`;
  $('Label15').textContent = `B=${color.b}`;
  $('Label16').textContent = `Сум=${sum}`;
  const preview = await pictureWorker.call('previewText',
    [sum, $('Edit2').value, $('RadioButton2').checked, decimalSeparator()]);
  $('Label12').textContent = preview.text;
  $('Label12').title = preview.tooltip;
}
setInterval(Timer1Timer, 200);

// Leaving the page ends a running export or load: the browser asks first.
window.addEventListener('beforeunload', (event) => {
  if (busy) event.preventDefault();
});

enableModeSettings();
showFigures();
prepareExporter();
removeScratchFiles();
if ('serviceWorker' in navigator) navigator.serviceWorker.register(new URL('../service_worker.js', import.meta.url));
