// The form templates the demo installation carries: the module's own layouts of the documents it prints through
// forms (the work certificate, the leave card, the certificate of employment, the contract of employment and the
// leave application), written into the forms folder with their rows in the form catalogue.
#pragma once

#include <string>
#include <vector>

namespace hr::install {

// A field of a line: its expression (UTF-8), picture and kind ("EMP": the line goes when the field prints empty).
struct TemplateField {
    std::string expr;
    std::string picture = "";
    std::string kind = "";
};

// A line of the form (UTF-8): each "^" marks where the next field starts.
struct TemplateLine {
    std::string text;
    std::vector<TemplateField> fields = {};
    bool bold = false;        // the text between the printer's bold codes
    bool page_break = false;  // the next line starts a page
};

struct DemoTemplate {
    std::string file;  // the template's name: "{" + file + ".dbf" and ".mem"
    std::string kind;  // the document code in the form catalogue ("SW " ...); "" for a form printed by name only
    std::string name;  // its name in the catalogue (UTF-8)
    std::vector<TemplateLine> lines;
};

const std::vector<DemoTemplate>& demo_templates();

// The lines table and the settings of one template in `folder` (replacing them).
void write_template(const DemoTemplate& t, const std::string& folder);

// Every template into the forms folder (with its final separator; one already there is kept) and its row in the
// form catalogue (the catalogue's tables created already; a row already there is kept).
void write_form_templates(const std::string& folder);

}  // namespace hr::install
