#pragma once

#include "services/table_service.h"

namespace qelvan::masterdata {

// The organisation's profile: the one row of IOMOSHAKHASATSAZMAN (name,
// economic number, telephone, address and logo picture). Its day-length
// columns belong to the shift settings and are left as they are.
class OrganisationProfileService : public services::TableService {
public:
    explicit OrganisationProfileService(db::Database& db);

    // The stored row, or an empty record when there is none yet.
    services::Record current() const;
    // Updates the row, or creates it when the table has none; returns its key.
    QVariant store(services::Record& record);

protected:
    void check(services::Record& record, bool isNew) override;
};

// Groups of employees with their default shift (SHIFT_NO, may be empty).
class GroupService : public services::TableService {
public:
    explicit GroupService(db::Database& db);

protected:
    void check(services::Record& record, bool isNew) override;
};

// Provinces (IOOSTAN) with their cities (IOSHAHR). A new province is stored
// before its cities in the same transaction, so they link to its new key.
class ProvinceService : public services::MasterDetailService {
public:
    explicit ProvinceService(db::Database& db);

protected:
    void checkMaster(services::Record& record, bool isNew) override;
    void checkDetails(const services::Record& master, QList<services::Record>& details) override;
};

} // namespace qelvan::masterdata
