// The page: the window's controls, read and filled as the window's handlers do, over a worker
// that holds the picture. Each export runs in a worker of its own, ended by "Отмена".
import { CoreWorker, Cancelled } from './core_worker.js';
import { decodeWithBrowser, isKnownPictureFormat } from '../shared/browser_decoder.js';
import { ReliefView } from './relief_view.js';
import { decimalSeparator } from './separator.js';
import {
  canStream, downloadBlob, drawingStream, prefersScratch, removeOldScratchFiles, scratchDrawing,
} from './save_drawing.js';
import { kDownloadLimit } from '../shared/limits.js';

const $ = (id) => document.getElementById(id);
// How long an export or a load runs before its progress window opens.
const kProgressDelay = 500;

/// The opened picture: its name, size and the grid the view draws; its pixels stay in its worker.
const doc = { name: '', width: 0, height: 0, grid: null };
let pictureWorker = new CoreWorker();
/// The worker the next export runs in, started with the picture ahead of the click.
let exporter = null;

function prepareExporter() {
  exporter?.worker.terminate(new Cancelled());
  const worker = new CoreWorker();
  let ready = Promise.resolve();
  if (doc.grid) {
    // The picture's worker hands a copy of the pixels over: the page's thread never copies them.
    const { width, height } = doc;
    ready = pictureWorker.call('pixels').then((pixels) =>
      worker.call('openRgb', [pixels, width, height], {}, [pixels.buffer]));
    // A worker ended before an export awaits it (another picture opened, an export that stopped
    // before writing) fails this call with nobody to hear it.
    ready.catch(() => {});
  }
  // Its drawings stream through the service worker only if it was started under it.
  exporter = { worker, ready, controlled: canStream() };
}

let busy = false;
/// What scripts driving the page (its tests, the benchmark) wait for and read: errors are the
/// page's uncaught ones.
window.reliefPage = {
  get busy() { return busy; }, openCount: 0, settingsShown: 0, settingsDrawn: 0, lastExport: null, errors: [],
};
window.addEventListener('error', (event) => window.reliefPage.errors.push(String(event.message)));
window.addEventListener('unhandledrejection', (event) =>
  window.reliefPage.errors.push(String(event.reason?.stack || event.reason)));

/// While a picture opens or a drawing is written, the buttons that would start another are
/// greyed out rather than ignoring a click without a word.
function setBusy(value) {
  busy = value;
  $('Button1').disabled = value;
  $('Button2').disabled = value;
}

const view = new ReliefView($('ReliefView1'), (figures, changed) => {
  window.reliefPage.settingsDrawn = window.reliefPage.settingsShown;
  if (changed) showFigures();
}, (angles, width, height) =>
  pictureWorker.call('renderView', [angles.azimuth, angles.elevation, angles.zoom, width, height]));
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
  setBusy(true);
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
        opened = await loader.call('pictureFailure', [file.name, await isKnownPictureFormat(file)]);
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
    const image = await loader.call('pictureImage', [opened.width, opened.height]);
    const grid = await loader.call('buildGrid');
    pictureWorker.terminate(new Cancelled());
    pictureWorker = loader;
    Object.assign(doc, { name: file.name, width: opened.width, height: opened.height, grid });
    await showPicture(image);
  } catch (error) {
    if (!(error instanceof Cancelled)) {
      loader.terminate(new Cancelled());
      progress.close();
      await showMessage(String(error.message || error));
    }
  } finally {
    progress.close();
    setBusy(false);
  }
}

/// How Image1 is drawn: a bitmap handed over whole, or where the worker makes none, bytes.
let imageContext = null;

/// The picture counts as open (and the buttons come back) only once the matrix boxes show its
/// size: an export started in between would take the boxes' old texts.
async function showPicture(image) {
  $('Edit1').value = doc.name;
  const canvas = $('Image1');
  canvas.width = Math.max(doc.width, 1);
  canvas.height = Math.max(doc.height, 1);
  if (image?.bitmap) {
    imageContext ??= canvas.getContext('bitmaprenderer');
    imageContext.transferFromImageBitmap(image.bitmap);
  } else {
    imageContext ??= canvas.getContext('2d');
    if (image) imageContext.putImageData(new ImageData(new Uint8ClampedArray(image.rgba.buffer), image.width, image.height), 0, 0);
  }
  $('Label2').textContent = `${doc.width}  x  ${doc.height}  pixel`;
  $('ExportStatus').textContent = '';
  prepareExporter();
  await zoom_matr();
  view.setGrid(doc.grid);
  refreshRelief();
  ++window.reliefPage.openCount;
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
  setBusy(true);
  // The status line keeps the last drawing written until another is written or cancelled: an
  // export refused before it starts leaves it as it was.
  const settings = settingsFromControls();
  const started = performance.now();
  const sizeWorker = pictureWorker;
  let progress = null;
  let stream = null;
  let exportWorker = null;
  try {
    // Where the drawing goes depends on its size, known before it is written; a large one
    // streams to disk, into a file picked while the click still counts where the browser can.
    const size = await sizeWorker.call(settings.mesh ? 'measureMesh' : 'measureExport', [settings]);
    let file = null;
    if (size.ok && size.bytes >= kDownloadLimit) {
      const name = await sizeWorker.call('outputName', [doc.name, settings.mesh]);
      const scratch = await prefersScratch();
      const refusal = await largeDrawingRefusal(size.bytes, scratch);
      if (refusal) {
        await showMessage(refusal);
        return;
      }
      if (window.showSaveFilePicker) {
        file = await pickFile(name);
        if (!file) return;
      }
      if (!file && scratch) {
        await removeOldScratchFiles();
        stream = scratchDrawing(name);
      } else {
        stream = drawingStream(name, size.exact ? size.bytes : null);
        // A worker started before the service worker took the page over streams nowhere.
        if (!exporter.controlled) prepareExporter();
      }
    }
    const { worker, ready } = exporter;
    exporter = null;
    exportWorker = worker;
    progress = progressWindow('Экспорт', () => {
      worker.terminate(new Cancelled());
      stream?.abort();
    });
    await ready;
    const saved = stream ? stream.save(file) : null;
    // Failures of the saving are heard below, once the export has said its own.
    saved?.catch(() => {});
    const result = await worker.call('exportDrawing',
      [settings, settings.mesh, doc.name, stream ? stream.writer : null],
      { onProgress: (p) => progress.advance(p) }, stream?.writer.port ? [stream.writer.port] : []);
    if (!result.ok) {
      stream?.abort();
      progress.close();
      await showFailure(result);
      return;
    }
    const exported = performance.now();
    if (result.blob) downloadBlob(result.blob, result.name);
    if (stream?.writer.scratch) await stream.downloadWritten();
    if (file) {
      progress.copying();
      await saved;
    }
    stream?.finish();
    const seconds = (performance.now() - started) / 1000;
    window.reliefPage.lastExport = { exportSeconds: (exported - started) / 1000, savedSeconds: seconds,
      bytes: result.bytes, name: result.name };
    $('ExportStatus').textContent = await pictureWorker.call('exportSummary',
      [result.name, result.entities, settings.mesh, result.bytes, seconds, decimalSeparator()]);
    $('ExportStatus').title = result.name;
  } catch (error) {
    stream?.abort();
    if (error instanceof Cancelled || error.name === 'AbortError') {
      const name = await pictureWorker.call('outputName', [doc.name, settings.mesh]);
      $('ExportStatus').textContent = await pictureWorker.call('cancelledSummary', [name]);
    } else {
      progress?.close();
      await showMessage(String(error.message || error));
    }
  } finally {
    progress?.close();
    if (exportWorker) {
      exportWorker.terminate(new Cancelled());
      prepareExporter();
    }
    setBusy(false);
  }
}

/// Why a drawing of `bytes` cannot be saved here, or null when it can: the disk's room as the
/// browser estimates it is checked before anything is written. `scratch`: the drawing goes
/// through a scratch file, which needs no service worker.
async function largeDrawingRefusal(bytes, scratch) {
  const storage = await navigator.storage?.estimate?.();
  if (storage && storage.quota - storage.usage < bytes) {
    return pictureWorker.call('noRoomInStorage', [bytes, storage.quota - storage.usage, decimalSeparator()]);
  }
  if (!canStream() && !scratch) return pictureWorker.call('cannotStream', [bytes, decimalSeparator()]);
  return null;
}

/// The file the user picks for a large drawing, or null when the user cancelled.
async function pickFile(name) {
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

async function colorUnderPointer() {
  if (!pointer) return null;
  if (pointer.id === 'ReliefView1') return reliefActive() ? view.colorAt(pointer.x, pointer.y) : null;
  if (!doc.grid) return null;
  return pictureWorker.call('pixelAt', [Math.floor(pointer.x), Math.floor(pointer.y)]);
}

/// While the preview is on: the colour under the pointer, its sum and the height it gives.
async function Timer1Timer() {
  if (!$('CheckBox1').checked || busy) return;
  const color = await colorUnderPointer();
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

// Installed as an app, the page is offered by the system's "Open with" for pictures: the one it
// was started with is opened as "открыть" opens it.
window.launchQueue?.setConsumer(async ({ files }) => {
  if (!files?.length) return;
  const file = await files[0].getFile();
  // A picture arriving while another still opens waits for it.
  while (busy) await new Promise((resolve) => setTimeout(resolve, 100));
  openPicture(file);
});

enableModeSettings();
showFigures();
prepareExporter();
removeOldScratchFiles();
if ('serviceWorker' in navigator) navigator.serviceWorker.register(new URL('../service_worker.js', import.meta.url));
