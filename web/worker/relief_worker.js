// Runs the core for the page: one picture per worker, its grid, the figures, and exports. An
// export runs to its end once started; the page stops one by ending this worker.
import loadRelief from '../wasm/reliefdxf.js';
import { kDownloadLimit, kScratchFolder } from '../shared/limits.js';
import { openPng16 } from './png16.js';

const core = loadRelief();

/// Bytes of a drawing gathered in memory, handed over as one Blob: for drawings small enough
/// to download.
function memorySink() {
  const blocks = [];
  return {
    write(view) {
      blocks.push(view.slice());
      return '';
    },
    commit() { return ''; },
    discard() { blocks.length = 0; },
    result() { return { blob: new Blob(blocks) }; },
  };
}

/// Bytes of a drawing written to a scratch file in the origin-private file system, which the
/// page then copies to the user's file: the drawing never sits whole in memory. The file is
/// given the drawing's measured size at once: growing it write by write asks the browser for
/// room again and again, which made the writes some 10 % slower.
async function scratchFileSink(name, bytes) {
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle(kScratchFolder, { create: true });
  const file = await folder.getFileHandle(name, { create: true });
  const access = await file.createSyncAccessHandle();
  access.truncate(bytes);
  let at = 0;
  let open = true;
  const close = () => {
    if (open) access.close();
    open = false;
  };
  return {
    write(view) {
      try {
        const written = access.write(view, { at });
        at += written;
        return written === view.length ? '' : 'записано не всё';
      } catch (error) {
        return String(error.message || error);
      }
    },
    commit() {
      try {
        if (access.getSize() !== at) access.truncate(at);
        access.flush();
        close();
        return '';
      } catch (error) {
        return String(error.message || error);
      }
    },
    discard() {
      close();
      folder.removeEntry(name).catch(() => {});
    },
    result() { return { scratch: name }; },
  };
}

/// Tells the page how far the export has come, in the window's words, a few times a second at
/// most.
function progressReport(relief, id, separator) {
  const started = performance.now();
  let last = 0;
  let whole = -1;
  return {
    expect(bytes) { whole = bytes; },
    advance(fraction, bytes) {
      const now = performance.now();
      if (now - last < 100) return;
      last = now;
      const text = relief.progressText(bytes, whole, fraction, (now - started) / 1000, separator);
      postMessage({ id, progress: { fraction, text } });
    },
  };
}

// Every other call goes to the core as it stands.
const calls = {
  async openFile(file) {
    const relief = await core;
    const opened = relief.openBmp(new Uint8Array(await file.arrayBuffer()), file.name);
    return opened.png16 ? openPng16(relief, file, opened.png16) : opened;
  },
  /// Exports with the settings; `bytes`, measured before, picks where the drawing goes.
  async exportDrawing(settings, mesh, pictureName, bytes, id) {
    const relief = await core;
    const sink = bytes < kDownloadLimit ? memorySink()
      : await scratchFileSink(`${Date.now()}-${Math.random().toString(36).slice(2)}`, bytes);
    const result = relief.exportDrawing(settings, mesh, pictureName, sink,
      progressReport(relief, id, settings.separator));
    return result.ok ? { ...result, ...sink.result() } : result;
  },
};

onmessage = async ({ data }) => {
  const { id, call, args } = data;
  try {
    const result = call in calls ? await calls[call](...args, id) : (await core)[call](...args);
    // Pixels and sums move to the page rather than being copied.
    const transfer = [];
    if (ArrayBuffer.isView(result)) transfer.push(result.buffer);
    postMessage({ id, result }, transfer);
  } catch (error) {
    postMessage({ id, failure: String(error && error.stack || error) });
  }
};
