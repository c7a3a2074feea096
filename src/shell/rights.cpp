/*
 * Builds the fixed table of user rights and their labels once, on first call, and returns it by
 * reference in the users window's order.
 */
#include "shell/rights.h"

namespace qelvan::shell {

const std::vector<RightLabel>& RightLabels()
{
    static const std::vector<RightLabel> labels = {
        {db::Right::System, "تعريف پايه"},
        {db::Right::Personnel, "پرسنلي"},
        {db::Right::Calender, "تقويم کاري"},
        {db::Right::Shift, "شيفت ها"},
        {db::Right::InOut, "ورود و خروج"},
        {db::Right::Morakhasi, "ثبت مرخصي و ماموريت"},
        {db::Right::Device, "عمليات دستگاه"},
        {db::Right::Users, "کاربران"},
        {db::Right::Backup, "پشتيبان و بازيابي"},
        {db::Right::Hoghogh, "حقوق و دستمزد"},
        {db::Right::SMS, "پيامک"},
    };
    return labels;
}

} // namespace qelvan::shell
