#pragma once

#include <istream>
#include <string>

namespace relief {

/// Throws TFileError naming the template when the drawing's entities could not follow it. Read
/// line by line as the copy writes it, the template must be pairs of lines, a group code (a
/// whole number, blanks around it allowed) and its value, and end with a group code 0 (whose
/// value the first entity's type becomes) inside an ENTITIES section it opened and has not
/// closed; what precedes that section (the header, tables, blocks) may be anything of that
/// form, or nothing. The template is rewound afterwards.
void CheckTemplateLeadsToEntities(std::istream& templateText, const std::string& templateName);

}  // namespace relief
