// What the page and its worker agree on.

/// Drawings below this size download as one file; larger ones are written to a file the user
/// picks, never held whole in memory.
export const kDownloadLimit = 256 * 1024 * 1024;

/// The folder of the origin-private file system where large drawings are written first.
export const kScratchFolder = 'drawings-in-progress';
