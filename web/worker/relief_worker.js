// Runs the core for the page: one picture per worker, its grid, the figures, and exports. An
// export runs to its end once started; the page stops one by ending this worker.
import loadRelief from '../wasm/reliefdxf.js';
import '../shared/drawing_stream.js';
import { openPng16 } from './png16.js';
import { decodeWithBrowser, isKnownPictureFormat } from '../shared/browser_decoder.js';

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

/// Bytes of a drawing streamed to the page's service worker through `port`; the service worker
/// hands them to a download or to the file the user picked: the drawing never sits whole in
/// memory. Once a window's worth runs ahead of the reader, the export waits for it, so it goes
/// as fast as the disk takes the drawing and no faster.
function streamSink(id, port) {
  const { kBlockBytes, kWindowBytes, pageFolder, streamUrl } = self.drawingStream;
  const base = pageFolder(self.location.href);
  let block = new Uint8Array(kBlockBytes);
  let used = 0;
  let sent = 0;
  let taken = 0;
  let open = true;
  /// Waits until the reader has taken all but `window` bytes of what was sent.
  const waitForReader = (window) => {
    try {
      const request = new XMLHttpRequest();
      request.open('GET', `${streamUrl(base, id, 'wait')}?sent=${sent}&window=${window}`, false);
      request.send();
      if (request.status === 410) return 'сохранение отменено в браузере';
      // Anything else answered: the page is not under its service worker (a forced reload, a
      // private window).
      if (request.status !== 200 || request.getResponseHeader('X-Drawing-Stream') !== '1')
        return 'браузер не принял поток чертежа; обновите страницу и повторите экспорт';
      taken = Number(request.responseText);
      return '';
    } catch (error) {
      return String(error.message || error);
    }
  };
  const flush = () => {
    if (used === 0) return '';
    const full = used === block.length ? block : block.slice(0, used);
    port.postMessage(full.buffer, [full.buffer]);
    sent += used;
    used = 0;
    if (full === block) block = new Uint8Array(kBlockBytes);
    return sent - taken > kWindowBytes ? waitForReader(kWindowBytes) : '';
  };
  return {
    write(view) {
      for (let from = 0; from < view.length;) {
        const count = Math.min(view.length - from, block.length - used);
        block.set(view.subarray(from, from + count), used);
        used += count;
        from += count;
        if (used === block.length) {
          const reason = flush();
          if (reason) return reason;
        }
      }
      return '';
    },
    commit() {
      // Complete only once the reader has every byte.
      const reason = flush() || waitForReader(0);
      if (reason) return reason;
      port.postMessage('end');
      open = false;
      return '';
    },
    discard() {
      if (open) port.postMessage('abort');
      open = false;
    },
    result() { return {}; },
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

/// Bytes of a drawing written into a scratch file of the browser's private storage, from which
/// the page downloads it: the drawing never sits whole in memory, and the disk paces the export.
async function scratchSink(file) {
  const root = await navigator.storage.getDirectory();
  const folder = await root.getDirectoryHandle(self.drawingStream.kScratchFolder, { create: true });
  const handle = await folder.getFileHandle(file, { create: true });
  const access = await handle.createSyncAccessHandle();
  access.truncate(0);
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
        return written === view.length ? '' : 'нет места в хранилище браузера';
      } catch (error) {
        return String(error.message || error);
      }
    },
    commit() {
      try {
        access.flush();
        close();
        return '';
      } catch (error) {
        return String(error.message || error);
      }
    },
    discard() {
      close();
      folder.removeEntry(file).catch(() => {});
    },
    result() { return {}; },
  };
}

function canDecodeHere() {
  return typeof createImageBitmap === 'function' && typeof OffscreenCanvas === 'function';
}

// Every other call goes to the core as it stands.
const calls = {
  async openFile(file) {
    const relief = await core;
    const opened = relief.openBmp(new Uint8Array(await file.arrayBuffer()), file.name);
    if (opened.png16) return openPng16(relief, file, opened.png16);
    // Other formats are decoded here too, off the page's thread, where the browser lets a
    // worker decode; elsewhere the page does it and hands the pixels back to this worker.
    if (opened.ok || !opened.other || !canDecodeHere()) return opened;
    let decoded;
    try {
      decoded = await decodeWithBrowser(file, opened.unturning);
    } catch {
      return relief.pictureFailure(file.name, await isKnownPictureFormat(file));
    }
    return relief.openRgba(decoded.rgba, decoded.width, decoded.height);
  },
  /// The picture as the page shows it: an ImageBitmap made here, so that a large picture costs
  /// the page's thread nothing; its bytes where this browser makes no bitmaps in a worker.
  async pictureImage(width, height) {
    const rgba = (await core).rgbaPixels();
    if (!rgba) return null;
    if (typeof createImageBitmap !== 'function') return { rgba, width, height };
    return { bitmap: await createImageBitmap(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height)) };
  },
  /// Exports with the settings into a Blob, with `stream` ({ id, port }) into that stream, or
  /// with `stream` ({ scratch }) into that scratch file.
  async exportDrawing(settings, mesh, pictureName, stream, id) {
    const relief = await core;
    let sink = memorySink();
    if (stream?.scratch) sink = await scratchSink(stream.scratch);
    else if (stream) sink = streamSink(stream.id, stream.port);
    const result = relief.exportDrawing(settings, mesh, pictureName, sink,
      progressReport(relief, id, settings.separator));
    return result.ok ? { ...result, ...sink.result() } : result;
  },
};

onmessage = async ({ data }) => {
  const { id, call, args } = data;
  try {
    const result = call in calls ? await calls[call](...args, id) : (await core)[call](...args);
    // Pixels, sums, frames and bitmaps move to the page rather than being copied.
    const transfer = [];
    if (ArrayBuffer.isView(result)) transfer.push(result.buffer);
    else if (result && typeof result === 'object') {
      for (const value of Object.values(result)) {
        if (ArrayBuffer.isView(value)) transfer.push(value.buffer);
        else if (typeof ImageBitmap !== 'undefined' && value instanceof ImageBitmap) transfer.push(value);
      }
    }
    postMessage({ id, result }, transfer);
  } catch (error) {
    postMessage({ id, failure: String(error && error.stack || error) });
  }
};
