#include "app/doc_template.h"

#include "plat/text.h"

bool CQuarvelDocTemplate::GetDocString(std::string& text, DocStringIndex index) const {
    if (!plat::DocTemplate::GetDocString(text, index)) return false;
    if (index == filterExt)
        if (const std::size_t semicolon = text.find(';'); semicolon != std::string::npos && text.compare(semicolon + 1, 1, "*") != 0)
            text.insert(semicolon + 1, "*");
    return true;
}

plat::DocTemplate::Confidence CQuarvelDocTemplate::MatchDocType(const std::filesystem::path& path,
                                                                plat::Document*& match) const {
    const Confidence open = plat::DocTemplate::MatchDocType(path, match);
    if (open == yesAlreadyOpen) return open;
    std::string filter;
    const std::string extension = plat::lower_ascii(path.extension().string());
    if (GetDocString(filter, filterExt) && !filter.empty() && !extension.empty()) {
        filter = plat::lower_ascii(filter);
        const std::size_t semicolon = filter.find(";*");
        if (semicolon == std::string::npos ? extension == filter
                                           : extension == filter.substr(0, semicolon) ||
                                                 extension == filter.substr(semicolon + 2))
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

int CollectTemplateDocuments(std::vector<plat::Document*>& documents, const plat::DocTemplate* doc_template) {
    if (doc_template)
        for (plat::Document* document : doc_template->GetDocuments()) documents.push_back(document);
    return static_cast<int>(documents.size());
}
