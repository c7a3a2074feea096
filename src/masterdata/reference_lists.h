#pragma once

#include "services/table_service.h"

#include <vector>

namespace qelvan::masterdata {

// A code-and-name list of the organisation (units, posts, ...): what its
// service stores and what its editor shows.
struct ReferenceList {
    QString id; // its name on the command line
    QString table;
    QString key;
    QString name; // the name column
    QString code; // the code column; empty when the list has none
    QString title; // caption of the editor and of its name column
};

const std::vector<ReferenceList>& ReferenceLists();
// nullptr for an unknown id.
const ReferenceList* FindReferenceList(const QString& id);

// The rows of one list: a name is required, the code is free text.
class CodeNameService : public services::TableService {
public:
    CodeNameService(db::Database& db, const ReferenceList& list);
    const ReferenceList& list() const { return list_; }

protected:
    void check(services::Record& record, bool isNew) override;

private:
    ReferenceList list_;
};

} // namespace qelvan::masterdata
