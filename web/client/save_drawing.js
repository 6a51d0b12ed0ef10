// Where a finished drawing goes: a small one downloads from memory under its usual name; a
// large one streams, while the export writes it, through the page's service worker to a
// download or to the file the user picked.
import '../shared/drawing_stream.js';

const { pageFolder, streamUrl } = self.drawingStream;
// Drawings of an earlier version of the page went through a scratch folder of the browser's
// private storage; one left by a closed tab is removed.
const kOldScratchFolder = 'drawings-in-progress';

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

/// Removes the scratch files an earlier version of the page may have left.
export async function removeOldScratchFiles() {
  if (!navigator.storage?.getDirectory) return;
  try {
    await (await navigator.storage.getDirectory()).removeEntry(kOldScratchFolder, { recursive: true });
  } catch {
    // None there, or the browser keeps no such storage here.
  }
}
