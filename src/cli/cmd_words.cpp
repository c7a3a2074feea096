/*
 * Prints a number in Persian words, or in English with --english, either as text or as a JSON
 * object that echoes the trimmed input.
 */
#include "cli/command.h"

#include "calendar/number_words.h"
#include "core/user_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runWords(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--english"}, {});
    if (args.positional().size() != 1)
        throw UsageError{};
    const bool english = args.has("--english");
    const std::string text = args.positional()[0].trimmed().toStdString();
    // A number with a fraction is rounded; a plain digit text may be of any length.
    const bool fractional = text.find_first_of(".eE") != std::string::npos;
    std::string words;
    if (fractional) {
        bool ok = false;
        const double value = QString::fromStdString(text).toDouble(&ok);
        if (!ok)
            throw UserError(std::string(kWrongNumberMessage));
        words = english ? TDzUtil::NumberToEnglishWords(value) : TDzUtil::NumberToPersianWords(value);
    } else {
        words = english ? TDzUtil::NumberToEnglishWords(std::string_view(text))
                        : TDzUtil::NumberToPersianWords(std::string_view(text));
    }
    const QString result = QString::fromStdString(words);
    if (ctx.json)
        ctx.out << QJsonDocument(QJsonObject{{"number", QString::fromStdString(text)}, {"words", result}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else
        ctx.out << result << '\n';
    return kExitOk;
}

} // namespace

void addWordsCommand(std::vector<Command>& commands)
{
    commands.push_back({"words", "NUMBER [--english]", "عدد به حروف فارسي يا انگليسي", runWords});
}

} // namespace qelvan::cli
