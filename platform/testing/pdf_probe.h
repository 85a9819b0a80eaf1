#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plat/image.h"
#include "plat/types.h"

// An independent reader of the PDF files tests print: the poppler tools
// (pdfinfo, pdftotext, pdftoppm), started with an argument vector.
namespace plat::fake {

struct ToolResult {
    int status = -1;  // the exit status; -1 when the program could not run
    std::string out;  // what it wrote to standard output
};

ToolResult run_tool(const std::vector<std::string>& argv);

// The text of every page, in page order, as pdftotext extracts it.
std::vector<std::string> pdf_page_texts(const std::filesystem::path& pdf);
// -1 when pdfinfo cannot read the file.
int pdf_page_count(const std::filesystem::path& pdf);
// The size of a page (1-based) in points, rounded; empty when unreadable.
Size pdf_page_size(const std::filesystem::path& pdf, int page);
// A page rendered at dpi; work_folder takes the intermediate PNG.
std::optional<Image> pdf_page_image(const std::filesystem::path& pdf, int page, int dpi,
                                    const std::filesystem::path& work_folder);

// A word of a page with its box in points from the page's top-left corner.
struct PdfWord {
    std::string text;
    double left = 0, top = 0, right = 0, bottom = 0;
};
// The words of every page in reading order (pdftotext -bbox).
std::vector<std::vector<PdfWord>> pdf_page_words(const std::filesystem::path& pdf);

// The words of a text (split at white space), for comparing extracted text.
std::vector<std::string> words_of(const std::string& text);

}  // namespace plat::fake
