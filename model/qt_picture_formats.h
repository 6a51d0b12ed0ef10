#pragma once

namespace relief {

/// Lets LoadPicture read every picture format Qt's image readers know (PNG, JPEG, GIF and the
/// rest), besides the BMP it reads itself. Called once at start-up by a program that links Qt.
void UseQtPictureFormats();

}  // namespace relief
