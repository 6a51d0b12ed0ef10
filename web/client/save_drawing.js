// Where a finished drawing goes: a small one downloads from memory under its usual name; a
// large one streams, while the export writes it, through the page's service worker to a
// download or to the file the user picked; where a browser would take that stream into memory,
// it is written to a scratch file of the browser's private storage and downloaded from there.
import '../shared/drawing_stream.js';

const { pageFolder, streamUrl, kScratchFolder } = self.drawingStream;

/// Downloads a drawing held in memory as `name`.
export function downloadBlob(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the bytes once the click has been handled.
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

/// Whether this page can stream a drawing: only through its service worker.
export function canStream() {
  return Boolean(navigator.serviceWorker?.controller);
}

// Firefox takes a service worker's response into memory as fast as it comes, whatever its
// reader asks for (2 GB more for a 1.6 GB drawing, and a page that stops answering): no script
// can see this, so the engine is named.
const kBuffersStreams = /\bFirefox\//.test(navigator.userAgent);

/// Whether a large drawing goes through a scratch file rather than a stream: where streams are
/// taken into memory and the browser lets the page keep files (not in a private window).
export async function prefersScratch() {
  if (!kBuffersStreams) return false;
  try {
    await navigator.storage.getDirectory();
    return true;
  } catch {
    return false;
  }
}

/// A drawing written by the export's worker into a scratch file (`writer` tells it which),
/// then downloaded from the disk as `name`.
export function scratchDrawing(name) {
  const file = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}.part`;
  return {
    writer: { scratch: file },
    /// Nothing is taken while the export writes.
    async save() {},
    /// Downloads the file the export has written.
    async downloadWritten() {
      const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(kScratchFolder);
      downloadBlob(await (await folder.getFileHandle(file)).getFile(), name);
    },
    abort() {},
    finish() {},
  };
}

/// A drawing about to stream: `writer` ({ id, port }) for the export's worker, `save(file)`
/// starts taking its bytes (into `file`, a FileSystemFileHandle, or else as a download named
/// `name`) and resolves once all are in the file, `abort()` drops it. `bytes`: its exact size,
/// or null.
export function drawingStream(name, bytes) {
  const id = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  // The blocks go from the export's worker straight to the service worker.
  const channel = new MessageChannel();
  navigator.serviceWorker.controller.postMessage({ drawingPort: id }, [channel.port1]);
  const base = pageFolder(import.meta.url);
  let url = streamUrl(base, id, 'file', name);
  // The size lets the browser show the download's progress.
  if (bytes !== null) url += `?bytes=${bytes}`;
  let frame = null;
  return {
    writer: { id, port: channel.port2 },
    async save(file) {
      if (file) {
        // The picked file is replaced only once every byte is written: a stream that fails
        // leaves it as it was.
        const response = await fetch(url);
        await response.body.pipeTo(await file.createWritable());
        return;
      }
      // A page's own navigation to an attachment is a download: the browser takes the stream
      // to disk itself.
      frame = document.createElement('iframe');
      frame.hidden = true;
      frame.src = url;
      document.body.append(frame);
    },
    abort() {
      navigator.serviceWorker?.controller?.postMessage({ abortDrawing: id });
    },
    /// The download's frame goes once its download has surely begun.
    finish() {
      const done = frame;
      frame = null;
      if (done) setTimeout(() => done.remove(), 60_000);
    },
  };
}

/// Removes the scratch files of drawings downloaded before: the download has long taken its
/// bytes when the page is opened again or the next large drawing starts. A file still being
/// written by another tab is held and stays.
export async function removeOldScratchFiles() {
  if (!navigator.storage?.getDirectory) return;
  try {
    const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle(kScratchFolder);
    for await (const name of folder.keys()) await folder.removeEntry(name).catch(() => {});
  } catch {
    // None there, or the browser keeps no such storage here.
  }
}
