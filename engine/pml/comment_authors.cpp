#include "engine/pml/comment_authors.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/schema.h"

#include <algorithm>

namespace hapchigi::pml {
using opc::number;

CommentAuthors::CommentAuthors(std::string_view xml) {
    pugi::xml_document document;
    // No list, or one that is not well-formed, holds no author to keep; a damaged list is
    // refused by the save's check of every part, which names its file.
    if (xml.empty() || !opc::parse_xml(document, xml))
        return;
    for (auto node : document.document_element().children()) {
        if (opc::local_name(node.name()) != "cmAuthor")
            continue;
        authors_.push_back({node.attribute("id").value(), node.attribute("name").value(),
                            node.attribute("initials").value(), node.attribute("lastIdx").value(),
                            node.attribute("clrIdx").value()});
    }
}

std::string CommentAuthors::bytes() const {
    pugi::xml_document document;
    auto root = opc::start_document(document, "p:cmAuthorLst", std::string(schema::pml_ns).c_str(),
                                    "xmlns:p");
    for (const auto& author : authors_) {
        auto node = root.append_child("p:cmAuthor");
        node.append_attribute("id") = author.id.c_str();
        node.append_attribute("name") = author.name.c_str();
        node.append_attribute("initials") = author.initials.c_str();
        node.append_attribute("lastIdx") = author.last_index.c_str();
        node.append_attribute("clrIdx") = author.colour_index.c_str();
    }
    return opc::write_xml(document);
}

std::string CommentAuthors::adopt(std::string_view comments_xml,
                                  const CommentAuthors& source_list) {
    pugi::xml_document document;
    // Kept as it is: the save's check of every part refuses it, naming its file.
    if (!opc::parse_xml(document, comments_xml))
        return std::string(comments_xml);
    for (auto comment : document.document_element().children()) {
        auto attribute = comment.attribute("authorId");
        if (!attribute)
            continue;
        auto source = std::find_if(source_list.authors_.begin(), source_list.authors_.end(),
                                   [&](auto& a) { return a.id == attribute.value(); });
        if (source == source_list.authors_.end())
            continue;
        auto mine = std::find_if(authors_.begin(), authors_.end(), [&](auto& a) {
            return a.name == source->name && a.initials == source->initials;
        });
        if (mine == authors_.end()) {
            unsigned long long next = 0;
            for (const auto& author : authors_)
                next = std::max(next, number(author.id) + 1);
            authors_.push_back(*source);
            authors_.back().id = std::to_string(next);
            authors_.back().colour_index = std::to_string(authors_.size() - 1);
            mine = authors_.end() - 1;
        }
        // An author's comments are told apart by their index, and the same author may have
        // commented in several of the merged files: each comment brought in takes the next
        // index of its author here.
        auto index = std::to_string(number(mine->last_index) + 1);
        mine->last_index = index;
        comment.attribute("idx") ? comment.attribute("idx").set_value(index.c_str())
                                 : comment.append_attribute("idx").set_value(index.c_str());
        attribute.set_value(mine->id.c_str());
    }
    return opc::write_xml(document);
}

} // namespace hapchigi::pml
