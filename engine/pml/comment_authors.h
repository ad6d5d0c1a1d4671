#pragma once

#include "engine/opc/package_view.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace hapchigi::pml {

// The presentation's list of legacy comment authors (p:cmAuthorLst). Comments name their
// author by an id into this list, so comments brought from another file need their authors
// added here and their ids renumbered.
class CommentAuthors {
public:
    // Empty list when `xml` is empty.
    explicit CommentAuthors(std::string_view xml);
    std::string bytes() const;

    // Adds the authors of `source_list` that comment part `comments_xml` uses (matched by
    // name and initials) and returns the comment part with its author ids renumbered.
    std::string adopt(std::string_view comments_xml, const CommentAuthors& source_list);

private:
    struct Author {
        std::string id, name, initials, last_index, colour_index;
    };
    std::vector<Author> authors_;
};

} // namespace hapchigi::pml
