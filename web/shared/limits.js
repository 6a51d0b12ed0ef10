// What the page and its worker agree on.

/// Drawings below this size are gathered in memory and downloaded as one file; larger ones
/// stream to disk while they are written, never held whole in memory.
export const kDownloadLimit = 256 * 1024 * 1024;
