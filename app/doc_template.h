#pragma once

#include <string>
#include <vector>

#include "plat/docview.h"

// The model's document template: its document string names two extensions
// (".fea;.fez"), plain and compressed projects, and both are its own.
class CQuarvelDocTemplate : public plat::DocTemplate {
public:
    using plat::DocTemplate::DocTemplate;

    // The filter extension's second part gets the "*" the file dialogs put
    // before the first: ".fea;*.fez", the pattern "*.fea;*.fez".
    bool GetDocString(std::string& text, DocStringIndex index) const override;
    // An open document of the file, else either extension in any case as
    // native, else any other file as foreign: the document reads what it can.
    Confidence MatchDocType(const std::filesystem::path& path, plat::Document*& match) const override;
};

// Appends the template's documents (none for null); answers the list's size.
int CollectTemplateDocuments(std::vector<plat::Document*>& documents, const plat::DocTemplate* doc_template);
