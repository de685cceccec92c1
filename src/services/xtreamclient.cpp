// SPDX-License-Identifier: GPL-3.0-or-later
#include "xtreamclient.h"

#include "errors.h"
#include "fieldlimits.h"
#include "jsondecode.h"
#include "logmask.h"
#include "naming.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <mutex>
#include <string>
#include <unordered_map>

namespace velmor {

using json::Fields;

namespace {

// Percent-encodes everything except unreserved characters, so a "&", "=" or "+" inside a password
// cannot split or alter the query. The result is plain ASCII, which makes fromLatin1 lossless.
QString enc(const QString& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// The actions that limitFor gives the list limit. The category actions are left out, so in a
// catalog load the two requests start from different limits.
bool isListAction(const QString& action) {
    return action == QLatin1String("get_live_streams") || action == QLatin1String("get_vod_streams") ||
           action == QLatin1String("get_series");
}

// An integer from a value, without going through text for plain JSON integers.
std::optional<qint64> intOf(const simdjson::dom::element* v) {
    // The type was just checked, so value_unsafe cannot meet an error. Values of other types, such
    // as a number sent as a string, take the text path below.
    if (v && v->type() == simdjson::dom::element_type::INT64) return v->get_int64().value_unsafe();
    std::string scratch;
    return json::readInt(json::textForm(v, scratch));
}
// Same fast path as intOf. The two differ only in the text conversion used for a value that is not
// an INT64.
std::optional<qint64> intOrEmptyOf(const simdjson::dom::element* v) {
    if (v && v->type() == simdjson::dom::element_type::INT64) return v->get_int64().value_unsafe();
    std::string scratch;
    return json::readInt(json::textOrEmpty(v, scratch));
}
// Narrows without wrapping: 3000000000 gives nothing instead of a negative number, and the
// caller's own default applies, such as season 1 in readSeriesInfo.
std::optional<int> smallInt(std::optional<qint64> n) {
    if (n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max()) return int(*n);
    return std::nullopt;
}

// An absent key and a JSON null count as the same thing, so the defaults chosen with this cover
// both.
bool missingOrNull(const simdjson::dom::element* v) {
    return !v || v->is_null();
}

// A name or id as text, cut at the name limit.
QString nameOf(const simdjson::dom::element* v) {
    // The text may point into scratch, so scratch has to live until decodeClipped has built the
    // QString.
    std::string scratch;
    return fieldlimits::decodeClipped(json::textOrEmpty(v, scratch), fieldlimits::name);
}
QString nameOf(std::string_view v) {
    return fieldlimits::decodeClipped(v, fieldlimits::name);
}

// Whether the text is all base64 (standard alphabet, "=" padding at the end only), checked without
// decoding it.
bool isBase64(std::string_view t) {
    // Padded base64 comes in groups of four characters. An empty text passes this test, which is
    // why guideText checks for it first.
    if (t.size() % 4 != 0) return false;
    size_t end = t.size();
    // Strips at most two "=" from the end. A third one, or one in the middle, stays in the range
    // checked below and fails it.
    for (int pad = 0; pad < 2 && end > 0 && t[end - 1] == '='; ++pad)
        --end;
    return std::all_of(t.begin(), t.begin() + qsizetype(end), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
}

// A guide text: base64 of UTF-8 as most panels send it, else the text as it stands; cut to `units`.
// Only the base64 that the cut text needs is decoded, so an over-long field costs no more than
// one at the limit.
QString guideText(std::string_view raw, qsizetype units) {
    if (!raw.empty() && isBase64(raw)) {
        // decodeClipped reads at most 3 * units + 4 bytes: whole base64 groups that hold them.
        const qsizetype wantBytes = 3 * units + 4;
        // Rounds up to whole groups, four characters for three bytes. With units = 100, wantBytes
        // is 304, (304 + 2) / 3 is 102 groups, so 408 characters are kept and they hold 306 bytes.
        // A head cut at a multiple of four is still valid base64.
        const size_t wantChars = size_t((wantBytes + 2) / 3 * 4);
        const std::string_view head = raw.substr(0, std::min(raw.size(), wantChars));
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray(head.data(), qsizetype(head.size())),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            // A character cut at the end of the head is not an error (the decoder holds it back).
            QStringDecoder utf8(QStringDecoder::Utf8);
            QString text = utf8.decode(*decoded);
            // A plain title can look like base64 by chance. "Haberler" has eight letters and
            // passes isBase64, but it decodes to bytes starting 1D A6, which is not UTF-8, so the
            // raw text is used instead.
            if (!utf8.hasError()) {
                if (text.size() > units) {
                    text.truncate(units);
                    // The cut can fall between the two halves of a surrogate pair. The lone first
                    // half is dropped, so the result may be one unit shorter than the limit.
                    if (text.back().isHighSurrogate()) text.chop(1);
                }
                return text;
            }
        }
    }
    // Reached for an empty text, for one that is not base64, and for base64 whose bytes are not
    // UTF-8.
    return fieldlimits::decodeClipped(raw, units);
}

// is_transparent, together with std::equal_to<>, lets the map be searched with a string_view
// without building a std::string for each lookup. This relies on a string and a view of the same
// characters having equal hashes, which the standard guarantees.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Categories in the panel's order plus the ones items refer to; shares one QString per category id.
// Categories in the panel's order plus the ones items refer to.
class CategoryTable {
public:
    // Fills the table from the category answer. It has to run before the first attach: a repeated
    // id gets a new Category object, and a count already made on the old one would be lost.
    void readList(QByteArray& body) {
        static constexpr std::array<std::string_view, 2> keys{"category_id", "category_name"};
        const auto shape = JsonDecode::forEachElement(body, [this](simdjson::dom::element e) {
            Fields<2> f;
            if (!json::pick(e, keys, f)) return;
            std::string scratch;
            const QString id = nameOf(json::textForm(f[0], scratch));
            // A category without a name still gets a label, so its items stay reachable under it.
            const QString name =
                missingOrNull(f[1]) ? QStringLiteral("Kategori") : nameOf(json::textForm(f[1], scratch));
            const auto it = index_.constFind(id);
            if (it != index_.cend()) {
                // When an id comes twice, the later name wins. With ids 5, 7, 5 the order stays 5,
                // 7 and category 5 carries the third entry's name.
                order_[*it] = std::make_shared<Category>(id, name); // keeps its first position
                return;
            }
            index_.insert(id, order_.size());
            order_.push_back(std::make_shared<Category>(id, name));
        });
        if (shape == JsonDecode::ListShape::refused) throw ListExpiredException();
    }

    // Counts an item in its category, appended as "Diğer" when the list lacks it.
    void attach(const QString& id) {
        // Runs while the joined records are walked, after readWindows has returned, so the table
        // needs no lock even though windows may be read at the same time.
        auto it = index_.constFind(id);
        if (it == index_.cend()) {
            it = index_.insert(id, order_.size());
            order_.push_back(std::make_shared<Category>(id, QStringLiteral("Diğer")));
        }
        order_[*it]->incrementCount();
    }

    // Categories that no item was attached to are left out, so this gives a useful result only
    // after the items have been joined.
    QList<Ptr<Category>> result() const {
        QList<Ptr<Category>> out;
        for (const auto& c : order_)
            if (c->count() > 0) out.push_back(c);
        return out;
    }

private:
    // order_ holds the categories in display order and index_ maps an id to its position there.
    // Entries are appended or replaced in place, not removed, so a stored position stays right.
    QList<std::shared_ptr<Category>> order_;
    QHash<QString, qsizetype> index_;
};

// One shared QString per distinct value (category ids, extensions) within a window.
class Interner {
public:
    // The key is the raw bytes, while the value is the decoded and clipped text. The returned
    // reference survives later insertions, because an unordered_map does not move its elements
    // when it grows. Each window has its own Interner, so there is no locking.
    const QString& get(std::string_view v) {
        auto it = map_.find(v);
        if (it == map_.end()) it = map_.emplace(std::string(v), nameOf(v)).first;
        return it->second;
    }

private:
    std::unordered_map<std::string, QString, StringHash, std::equal_to<>> map_;
};

// Reads the elements of a list answer window by window (several at a time for large lists) and
// returns each window's part in answer order.
template <class Part>
std::vector<Part> readWindows(QByteArray& body,
                              const std::function<void(simdjson::dom::array, Part&)>& read) {
    // Replacing malformed UTF-8 may grow the body up to three times.
    std::vector<Part> parts(JsonDecode::maxWindows(body.size() * 3));
    // One more than the highest window index seen. Windows may finish in any order: if 2 ends
    // before 0, this is already 3 and the later, smaller index does not lower it.
    size_t used = 0;
    std::mutex m;
    const auto shape = JsonDecode::readList(body, [&](size_t w, simdjson::dom::array items) {
        // Each window writes to its own slot, and the vector got its full size beforehand, so no
        // slot moves while another window is being read. The lock is needed just for the shared
        // counter.
        read(items, parts[w]);
        const std::lock_guard<std::mutex> lock(m);
        used = std::max(used, w + 1);
    });
    if (shape == JsonDecode::ListShape::refused) throw ListExpiredException();
    // Drops the slots beyond the last window read. Slot order is answer order, whatever order the
    // windows finished in.
    parts.resize(used);
    return parts;
}

// The records of all windows in one list, reserved from their count; each window's vector is freed
// as soon as its records moved, so the two never both hold the whole list.
template <class T> QList<Ptr<T>> joinParts(std::vector<std::vector<Ptr<T>>>& parts, CategoryTable& table) {
    size_t n = 0;
    for (const auto& p : parts)
        n += p.size();
    QList<Ptr<T>> out;
    out.reserve(qsizetype(n));
    for (auto& part : parts) {
        for (auto& item : part) {
            // The category has to be counted before the move, which leaves item empty.
            table.attach(item->categoryId());
            out.push_back(std::move(item));
        }
        // Swapping with an empty vector releases the memory at once; clear() would keep the
        // capacity.
        std::vector<Ptr<T>>().swap(part);
    }
    return out;
}

// Looks at the first entry and no further. A missing value, one that is not an array, or an empty
// array gives nothing.
std::optional<QString> firstImage(const simdjson::dom::element* v) {
    simdjson::dom::array a;
    if (!v || v->get_array().get(a) != simdjson::SUCCESS || a.size() == 0) return std::nullopt;
    const simdjson::dom::element first = a.at(0).value_unsafe();
    return json::img(&first);
}

// Takes the first value when it is set, else the second, for panels that send the same field under
// different keys.
std::optional<QString> orElse(std::optional<QString> a, const std::optional<QString>& b) {
    return a ? a : b;
}

// The outcome of one request: either answer is filled or error is set. The order field ranks
// failures, and stays 0 when the request succeeded.
struct Settled {
    HttpAnswer answer;
    std::exception_ptr error;
    quint64 order = 0;
};
// Raised by one for each failure in settle, so of two failures the one with the smaller number
// came first.
quint64 failureClock = 0; // UI thread only

} // namespace

XtreamClient::XtreamClient(QString server, QString username, QString password,
                           QPointer<QNetworkAccessManager> http, QString liveExtension, XtreamLimits limits)
    : server_(std::move(server))
    , username_(std::move(username))
    , password_(std::move(password))
    , http_(std::move(http))
    , liveExtension_(std::move(liveExtension))
    , limits_(limits) {
    // Every stream address of this account carries both: no log line may show them.
    LogMask::rememberAccount(username_, password_);
}

// Brings what the user typed to the form that the address builders append their paths to: a scheme
// is added when there is none, and trailing slashes go. They go before the test for the API path,
// so an address pasted with "/player_api.php/" at its end is recognised as well.
QString XtreamClient::normalizeServer(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString t = text.trimmed();
    if (!scheme.match(t).hasMatch()) t.prepend(QLatin1String("http://"));
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    if (t.endsWith(QLatin1String("/player_api.php"))) t.chop(int(qstrlen("/player_api.php")));
    return t;
}

// With no parameters the query holds just the credentials, which is the request account() makes.
// All parts are already percent-encoded, so StrictMode is used and QUrl does not try to repair
// them.
QUrl XtreamClient::apiUri(const Params& parameters) const {
    QUrl url(server_ + QLatin1String("/player_api.php"));
    QString query =
        QLatin1String("username=") + enc(username_) + QLatin1String("&password=") + enc(password_);
    for (const auto& [k, v] : parameters)
        query += QLatin1Char('&') + enc(k) + QLatin1Char('=') + enc(v);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

// The "user/password" part of a stream address. A "/" inside either is encoded, so each remains a
// single path segment. The characters in keep are left as they are, unlike in the query form made
// by enc.
QString XtreamClient::cred() const {
    const QByteArray keep = QByteArrayLiteral("!*'()");
    return QString::fromLatin1(QUrl::toPercentEncoding(username_, keep)) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(password_, keep));
}

// Chooses by the value of "action"; a request without one, such as the account request, gets the
// ordinary request limit.
std::chrono::milliseconds XtreamClient::limitFor(const Params& parameters) const {
    for (const auto& [k, v] : parameters)
        if (k == QLatin1String("action") && isListAction(v)) return limits_.list;
    return limits_.request;
}

QCoro::Task<HttpAnswer> XtreamClient::fetch(XtreamClient self, Params parameters) {
    // Worked out before the call below, because self and parameters are moved in it and the order
    // in which arguments are evaluated is not fixed.
    const std::chrono::milliseconds limit = self.limitFor(parameters);
    return fetch(std::move(self), std::move(parameters), limit, nullptr);
}

// Takes the client by value: the copy lives in the coroutine's frame, so the request does not
// depend on the caller's object while it is suspended.
QCoro::Task<HttpAnswer> XtreamClient::fetch(XtreamClient self, Params parameters,
                                            std::chrono::milliseconds limit, QPointer<HttpCancel> cancel) {
    auto request = HttpFetch::get(self.http_, self.apiUri(parameters), limit, self.limits_.maxBody, cancel);
    HttpAnswer answer = co_await request;
    // A refused login is reported as an expired list, apart from other failures. Any status but
    // 200 ends here, so callers receive just answers worth decoding.
    if (answer.status == 401 || answer.status == 403) throw ListExpiredException();
    if (answer.status != 200)
        throw XtreamException(
            QStringLiteral("Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."));
    co_return std::move(answer);
}

namespace {
// A failed request makes the other one pointless: it is cancelled at once instead of running to
// its own limit.
QCoro::Task<Settled> settle(QCoro::Task<HttpAnswer> task, QPointer<HttpCancel> others) {
    // Turns an exception into a value, so that fetchPair can wait for both requests before it
    // decides which failure to report.
    Settled s;
    try {
        s.answer = co_await task;
    } catch (...) {
        s.error = std::current_exception();
        // The number is taken before the cancel call, so the request that this one cancels gets a
        // higher number even if it fails during that call.
        s.order = ++failureClock;
        if (others) others->cancel();
    }
    co_return s;
}

// Cuts a request's limit to what is left of the whole load: a limit of 20 s with 5 s remaining
// gives 5 s, and a passed deadline gives 0. A deadline that never ends reports -1 as its remaining
// time, which the maximum would turn into 0, so it is handled first.
std::chrono::milliseconds within(std::chrono::milliseconds limit, const QDeadlineTimer& deadline) {
    if (deadline.isForever()) return limit;
    return std::min(limit, std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
}
} // namespace

QCoro::Task<std::pair<HttpAnswer, HttpAnswer>> XtreamClient::fetchPair(XtreamClient self,
                                                                       QString categoriesAction,
                                                                       QString itemsAction,
                                                                       QDeadlineTimer deadline) {
    // Both requests run at once; when both fail, the earlier failure is the one reported (the
    // cancelled request fails after the one that cancelled it).
    Params pa, pb;
    pa.push_back({QStringLiteral("action"), categoriesAction});
    pb.push_back({QStringLiteral("action"), itemsAction});
    // Lives in this coroutine's frame and both requests point to it. Both are awaited before the
    // function ends, so it outlasts them.
    HttpCancel cancel;
    // The limits are computed before the parameters are moved into fetch.
    const auto la = within(self.limitFor(pa), deadline);
    const auto lb = within(self.limitFor(pb), deadline);
    // A QCoro task starts running when it is created, so both requests are under way before the
    // first co_await. Awaiting a and then b does not put them in sequence.
    auto fa = fetch(self, std::move(pa), la, &cancel);
    auto fb = fetch(self, std::move(pb), lb, &cancel);
    auto a = settle(std::move(fa), &cancel);
    auto b = settle(std::move(fb), &cancel);
    Settled ra = co_await a;
    Settled rb = co_await b;
    // If the items fail first they get order 1, and the cancelled categories get order 2. This
    // test is then false, and the items' error is thrown below instead of the mere cancellation.
    if (ra.error && (!rb.error || ra.order < rb.order)) std::rethrow_exception(ra.error);
    if (rb.error) std::rethrow_exception(rb.error);
    co_return std::make_pair(std::move(ra.answer), std::move(rb.answer));
}

QCoro::Task<JsonValue> XtreamClient::get(Params parameters) const {
    // The copy is made before the first suspension; after it the coroutine no longer uses this, so
    // the client object may go away while the request runs.
    const XtreamClient self = *this;
    auto request = fetch(self, std::move(parameters));
    HttpAnswer answer = co_await request;
    // Read first, because the answer is moved into the lambda in the same call that takes the
    // size.
    const qsizetype size = answer.size;
    auto decode = JsonDecode::run(
        size, [answer = std::move(answer)]() mutable { return JsonDecode::parse(answer.takeBody()); });
    co_return co_await decode;
}

// An object with "user_info" where a list was expected is the panel's account answer and is
// reported as an expired list. Any other value that is not an array counts as an empty list.
QList<JsonValue> XtreamClient::list(const JsonValue& value) {
    if (value.isArray()) return value.elements();
    if (value["user_info"].isObject()) throw ListExpiredException();
    return {};
}

// Checks in order: the login, then a closed account, then the remaining fields. An expired account
// is not refused here; authenticate() does that.
AccountInfo XtreamClient::readAccount(const JsonValue& v) {
    const JsonValue u = v["user_info"];
    std::string scratch;
    if (!u.isObject() || json::textForm(u["auth"].raw(), scratch) != "1")
        throw XtreamException(QStringLiteral("Kullanıcı adı veya şifre hatalı"));
    AccountInfo a;
    const JsonValue status = u["status"];
    // A panel that sends no status is taken to mean an active account.
    a.status = missingOrNull(status.raw()) ? QStringLiteral("Active") : json::text(status.raw());
    // Lower case is used for the comparison alone; a.status keeps the panel's own spelling.
    const QString lower = a.status.toLower();
    if (lower == QLatin1String("banned") || lower == QLatin1String("disabled"))
        throw XtreamException(
            QStringLiteral("Liste hesabın sağlayıcı tarafından kapatılmış. Liste sağlayıcınla görüş."));
    if (const auto exp = intOrEmptyOf(u["exp_date"].raw())) a.expiresAt = json::fromSecs(*exp);
    a.maxConnections = intOrEmptyOf(u["max_connections"].raw());
    a.activeConnections = intOrEmptyOf(u["active_cons"].raw());
    a.isTrial = json::textForm(u["is_trial"].raw(), scratch) == "1";
    return a;
}

// Returns the account even when it has expired, so its details can still be shown; authenticate()
// is the variant that refuses it.
QCoro::Task<AccountInfo> XtreamClient::account() const {
    auto request = get(Params());
    const JsonValue v = co_await request;
    co_return readAccount(v);
}

QCoro::Task<AccountInfo> XtreamClient::authenticate() const {
    auto request = account();
    const AccountInfo a = co_await request;
    // The exception carries the expiry date, so whoever catches it can name the day.
    if (a.expired()) throw ListExpiredException(a.expiresAt);
    co_return a;
}

namespace {
// The channels of one window. A stream whose channel needs its position among the kept channels (no
// readable "num", no name) is only known when the windows are joined: its slot stays empty and what
// it needs waits in `late`, in order.
struct LivePart {
    // Owns its texts instead of keeping views, because an entry is used after its window has been
    // read and the parsed JSON behind the views is gone.
    struct Late {
        qint64 streamId = 0;
        QString name;
        QString categoryId;
        QByteArray logo;
        std::optional<qint64> number;
        std::optional<QDateTime> addedAt;
        QByteArray epgId;
        int archiveDays = 0;
    };
    // Each empty slot here has exactly one entry in late, in the same order. decodeLive walks the
    // two side by side and relies on this.
    std::vector<Ptr<Channel>> channels;
    std::vector<Late> late;
};
} // namespace

// Works in two steps: the windows are read, possibly at the same time, and then joined in order on
// one thread, where positions and category counts are settled. It reads the client's server,
// credentials and extension, which is why loadLive hands it a copy of the client.
ChannelCatalog XtreamClient::decodeLive(QByteArray categories, QByteArray streams) const {
    CategoryTable table;
    table.readList(categories);
    const QByteArray urlPrefix = (server_ + QLatin1String("/live/") + cred() + QLatin1Char('/')).toUtf8();
    const QByteArray suffix = (QLatin1Char('.') + liveExtension_).toUtf8();
    // The stream address and the id, written straight into their buffers (this runs 100 000 times).
    const auto urlOf = [&](qint64 sid, std::string& buf) {
        // Large enough for any qint64, whose longest form is 20 characters with its sign.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, sid).ptr;
        // assign reuses the capacity of buf, so after the first few channels there is hardly any
        // allocation. The returned view is valid until the next call with the same buffer.
        buf.assign(urlPrefix.constData(), size_t(urlPrefix.size()));
        buf.append(digits, end);
        buf.append(suffix.constData(), size_t(suffix.size()));
        return QByteArrayView(buf.data(), qsizetype(buf.size()));
    };
    static constexpr std::array<std::string_view, 9> keys{
        "stream_id", "name", "category_id", "stream_icon", "num", "added", "epg_channel_id", "tv_archive",
        "tv_archive_duration"};
    // The guide id, and the panel's archive (tv_archive 1, tv_archive_duration days) as its timeshift form.
    const auto guideOf = [](QByteArrayView epgId, int archiveDays) {
        return ChannelGuide{.epgId = epgId,
                            .catchup = archiveDays > 0 ? CatchupKind::xc : CatchupKind::none,
                            .catchupDays = archiveDays};
    };
    auto parts = readWindows<LivePart>(streams, [&](simdjson::dom::array items, LivePart& out) {
        // Local to the window, like url below, because several windows may be read at once.
        Interner ids;
        std::string url;
        out.channels.reserve(items.size());
        for (simdjson::dom::element e : items) {
            Fields<9> f;
            json::pick(e, keys, f);
            const auto sid = intOf(f[0]);
            // Without a stream id there is no address to play, so the entry is dropped.
            if (!sid) continue;
            std::string scratch;
            const std::string_view rawName = json::textOrEmpty(f[1], scratch);
            QString name = nameOf(rawName).trimmed();
            if (isSeparatorName(name)) continue;
            // As many characters as bytes: ASCII, neither trimmed nor cut, so the bytes are the name.
            const QByteArray nameUtf8 = qsizetype(rawName.size()) == name.size()
                                            ? QByteArray::fromRawData(rawName.data(), name.size())
                                            : name.toUtf8();
            const QString& categoryId = ids.get(json::textOrEmpty(f[2], scratch));
            std::string_view icon = json::textOrEmpty(f[3], scratch);
            // An overlong address is dropped whole, since a cut one would lead nowhere. Names, in
            // contrast, are clipped.
            if (qsizetype(icon.size()) > fieldlimits::address) icon = {};
            const std::optional<qint64> number = intOf(f[4]);
            std::optional<QDateTime> addedAt;
            // Panels may send 0 for an unknown date; it is read as no date rather than as 1970.
            if (const auto added = intOrEmptyOf(f[5]); added && *added >= 1) addedAt = json::fromSecs(*added);
            // A buffer of its own, because icon may still point into scratch until the channel is
            // built.
            std::string epgScratch;
            std::string_view epgId = json::textOrEmpty(f[6], epgScratch);
            // A clipped guide id would be a different id, so an overlong one is dropped.
            if (qsizetype(epgId.size()) > fieldlimits::name) epgId = {};
            const auto archived = intOrEmptyOf(f[7]);
            const auto archiveDays = intOrEmptyOf(f[8]);
            // Zero days means no archive, whatever the duration says. With tv_archive 1, a missing
            // duration or one of 0 gives 1 day, 7 gives 7, and 400 is held to 255.
            const int days = archived && *archived == 1 ? int(std::clamp<qint64>(archiveDays.value_or(1), 1, 255)) : 0;
            const QByteArrayView epgView(epgId.data(), qsizetype(epgId.size()));
            // With both a number and a name the channel does not depend on its position and can be
            // built right here.
            if (number && !name.isEmpty()) {
                out.channels.push_back(std::make_shared<const Channel>(
                    Channel::NumberedId{'x', *sid}, *number, nameUtf8,
                    QByteArrayView(icon.data(), qsizetype(icon.size())), categoryId, urlOf(*sid, url), *sid,
                    addedAt, guideOf(epgView, days)));
            } else {
                // The empty slot keeps the channel's place in the answer until the join below
                // fills it.
                out.channels.emplace_back();
                out.late.push_back({*sid, std::move(name), categoryId,
                                    QByteArray(icon.data(), qsizetype(icon.size())), number, addedAt,
                                    epgView.toByteArray(), days});
            }
        }
    });
    ChannelCatalog out;
    size_t n = 0;
    for (const auto& p : parts)
        n += p.channels.size();
    out.items.reserve(qsizetype(n));
    // The position among the kept channels, counted from 1 across all windows. Separators and
    // entries without an id were already dropped and do not count.
    qint64 i = 0;
    std::string url;
    for (LivePart& part : parts) {
        auto late = part.late.cbegin();
        for (Ptr<Channel>& channel : part.channels) {
            // Counts finished channels too. If the third kept channel has neither number nor name,
            // it becomes "Kanal 3" with number 3.
            ++i;
            if (!channel) {
                // Advances once per empty slot, which keeps the iterator in step with the
                // channels.
                const LivePart::Late& entry = *late++;
                const QString name =
                    entry.name.isEmpty() ? QLatin1String("Kanal ") + QString::number(i) : entry.name;
                channel = std::make_shared<const Channel>(
                    Channel::NumberedId{'x', entry.streamId}, entry.number.value_or(i),
                    QByteArrayView(name.toUtf8()), entry.logo, entry.categoryId, urlOf(entry.streamId, url),
                    entry.streamId, entry.addedAt, guideOf(entry.epgId, entry.archiveDays));
            }
            // The count comes before the move on the next line, which empties the pointer.
            table.attach(channel->categoryId());
            out.items.push_back(std::move(channel));
        }
        part = LivePart(); // its records moved: free the window's vectors now
    }
    out.categories = table.result();
    return out;
}

// Uses nothing of the client, so it is static and loadMovies needs no copy of it for the decode.
// Items are joined before the categories are taken, because result() returns just those with a
// count.
MovieCatalog XtreamClient::decodeMovies(QByteArray categories, QByteArray streams) {
    CategoryTable table;
    table.readList(categories);
    static constexpr std::array<std::string_view, 7> keys{
        "stream_id", "name", "added", "category_id", "stream_icon", "rating", "container_extension"};
    auto parts = readWindows<std::vector<Ptr<Movie>>>(
        streams, [&](simdjson::dom::array items, std::vector<Ptr<Movie>>& out) {
            Interner ids, extensions;
            out.reserve(items.size());
            for (simdjson::dom::element e : items) {
                Fields<7> f;
                if (!json::pick(e, keys, f)) continue;
                const auto sid = intOf(f[0]);
                if (!sid) continue;
                std::string scratch;
                QString name = nameOf(f[1]).trimmed();
                // A movie without a name is dropped, unlike a live channel, which gets a name from
                // its position.
                if (name.isEmpty() || isSeparatorName(name)) continue;
                std::optional<QDateTime> addedAt;
                if (const auto added = intOrEmptyOf(f[2])) addedAt = json::fromSecs(*added);
                const QString& categoryId = ids.get(json::textOrEmpty(f[3], scratch));
                // The extension becomes part of the address built by movieUrl, so a missing one
                // needs a value; "mp4" is assumed.
                const QString ext = missingOrNull(f[6]) ? QStringLiteral("mp4")
                                                        : extensions.get(json::textForm(f[6], scratch));
                out.push_back(std::make_shared<const Movie>(*sid, std::move(name), json::img(f[4]),
                                                            json::rating(f[5]), categoryId, ext, addedAt));
            }
        });
    MovieCatalog out;
    out.items = joinParts(parts, table);
    out.categories = table.result();
    return out;
}

SeriesCatalog XtreamClient::decodeSeries(QByteArray categories, QByteArray streams) {
    CategoryTable table;
    table.readList(categories);
    static constexpr std::array<std::string_view, 10> keys{
        "series_id", "name",  "category_id", "cover",        "rating",
        "plot",      "genre", "releaseDate", "release_date", "last_modified"};
    auto parts = readWindows<std::vector<Ptr<Series>>>(
        streams, [&](simdjson::dom::array items, std::vector<Ptr<Series>>& out) {
            Interner ids;
            out.reserve(items.size());
            for (simdjson::dom::element e : items) {
                Fields<10> f;
                if (!json::pick(e, keys, f)) continue;
                const auto id = intOf(f[0]);
                if (!id) continue;
                std::string scratch;
                QString name = nameOf(f[1]).trimmed();
                if (name.isEmpty() || isSeparatorName(name)) continue;
                const QString& categoryId = ids.get(json::textOrEmpty(f[2], scratch));
                // The second spelling of the key is consulted when the first is missing or null.
                // An empty text in the first still counts as present.
                const simdjson::dom::element* date = missingOrNull(f[7]) ? f[8] : f[7];
                std::string_view dateText = json::textOrEmpty(date, scratch);
                // Keeps what stands before the first dash: "2019-05-01" gives "2019". Without a
                // dash, find returns npos and the whole text is tried as a year.
                dateText = dateText.substr(0, dateText.find('-'));
                const std::optional<int> releaseYear = smallInt(json::readInt(dateText));
                out.push_back(std::make_shared<const Series>(
                    *id, std::move(name), json::img(f[3]), json::rating(f[4]), json::nonEmpty(f[5]),
                    json::nonEmpty(f[6]), releaseYear, categoryId, json::time(f[9])));
            }
        });
    SeriesCatalog out;
    // The join counts each series in its category, so it has to come before table.result() below.
    out.items = joinParts(parts, table);
    out.categories = table.result();
    return out;
}

namespace {
// The two answers of a catalog load, decoded by decode(categories, items): on a worker when large.
// The list limit bounds the whole load, records included: a decode still running at the deadline
// ends the load with the time-out, and its result is dropped.
template <class Result, class Decode>
QCoro::Task<Result> decodePair(QCoro::Task<std::pair<HttpAnswer, HttpAnswer>> request, Decode decode,
                               QDeadlineTimer deadline) {
    std::pair<HttpAnswer, HttpAnswer> answers = co_await request;
    HttpAnswer& categories = answers.first;
    HttpAnswer& items = answers.second;
    // Taken before both answers are moved into the lambda. The sum is used, because both bodies
    // are decoded in one job.
    const qsizetype size = categories.size + items.size;
    auto task = JsonDecode::run(
        size,
        [decode, categories = std::move(categories), items = std::move(items)]() mutable {
            return decode(categories.takeBody(), items.takeBody());
        },
        deadline);
    co_return co_await task;
}
} // namespace

QCoro::Task<ChannelCatalog> XtreamClient::loadLive() const {
    const XtreamClient self = *this;
    // Started before the requests, so the time spent on the network is taken off what the decode
    // has left.
    const QDeadlineTimer deadline(limits_.list);
    auto request =
        fetchPair(self, QStringLiteral("get_live_categories"), QStringLiteral("get_live_streams"), deadline);
    return decodePair<ChannelCatalog>(
        std::move(request),
        [self](QByteArray categories, QByteArray streams) {
            return self.decodeLive(std::move(categories), std::move(streams));
        },
        deadline);
}

// Not a coroutine itself: both inner tasks receive all they need by value before this returns.
QCoro::Task<MovieCatalog> XtreamClient::loadMovies() const {
    const QDeadlineTimer deadline(limits_.list);
    auto request =
        fetchPair(*this, QStringLiteral("get_vod_categories"), QStringLiteral("get_vod_streams"), deadline);
    return decodePair<MovieCatalog>(std::move(request), &XtreamClient::decodeMovies, deadline);
}

QCoro::Task<SeriesCatalog> XtreamClient::loadSeries() const {
    const QDeadlineTimer deadline(limits_.list);
    auto request =
        fetchPair(*this, QStringLiteral("get_series_categories"), QStringLiteral("get_series"), deadline);
    return decodePair<SeriesCatalog>(std::move(request), &XtreamClient::decodeSeries, deadline);
}

// An answer of another shape gives an empty list, not an error. An entry lacking either time is
// skipped, since it could not be placed in the guide.
QList<EpgEntry> XtreamClient::readShortEpg(const JsonValue& v) {
    QList<EpgEntry> out;
    const JsonValue listings = v["epg_listings"];
    if (!v.isObject() || !listings.isArray()) return out;
    for (const JsonValue& e : listings.elements()) {
        const auto start = intOrEmptyOf(e["start_timestamp"].raw());
        const auto end = intOrEmptyOf(e["stop_timestamp"].raw());
        if (!start || !end) continue;
        std::string scratch;
        QString title = guideText(json::textOrEmpty(e["title"].raw(), scratch), fieldlimits::guideTitle);
        out.push_back(EpgEntry{std::move(title), json::fromSecs(*start), json::fromSecs(*end)});
    }
    return out;
}

// Asks the panel for four entries. The action is not a list action, so the ordinary request limit
// applies.
QCoro::Task<QList<EpgEntry>> XtreamClient::shortEpg(qint64 streamId) const {
    Params p;
    p.push_back({QStringLiteral("action"), QStringLiteral("get_short_epg")});
    p.push_back({QStringLiteral("stream_id"), QString::number(streamId)});
    p.push_back({QStringLiteral("limit"), QStringLiteral("4")});
    auto request = get(std::move(p));
    const JsonValue v = co_await request;
    co_return readShortEpg(v);
}

MovieInfo XtreamClient::readMovieInfo(const JsonValue& v, const std::optional<QString>& poster) {
    // When "info" is not an object, an empty value takes its place: the lookups below then find
    // nothing, and the movie's known poster is still used.
    const JsonValue info = v["info"].isObject() ? v["info"] : JsonValue();
    const auto at = [&](std::string_view key) { return info[key]; };
    MovieInfo m;
    m.plot = orElse(json::nonEmpty(at("plot").raw()), json::nonEmpty(at("description").raw()));
    m.cast = orElse(json::nonEmpty(at("cast").raw()), json::nonEmpty(at("actors").raw()));
    m.director = json::nonEmpty(at("director").raw());
    m.genre = json::nonEmpty(at("genre").raw());
    m.releaseDate = orElse(json::nonEmpty(at("releasedate").raw()), json::nonEmpty(at("release_date").raw()));
    m.duration = json::secs(at("duration_secs").raw());
    m.backdrop = firstImage(at("backdrop_path").raw());
    m.image = orElse(json::img(at("movie_image").raw()), poster);
    return m;
}

QCoro::Task<MovieInfo> XtreamClient::movieInfo(const Movie& movie) const {
    // Copied before the first suspension, because movie is a reference and may no longer exist
    // when the answer arrives.
    const std::optional<QString> poster = movie.poster();
    const qint64 id = movie.streamId();
    Params p;
    p.push_back({QStringLiteral("action"), QStringLiteral("get_vod_info")});
    p.push_back({QStringLiteral("vod_id"), QString::number(id)});
    auto request = get(std::move(p));
    const JsonValue v = co_await request;
    co_return readMovieInfo(v, poster);
}

// Gathers all episodes into one flat list and then groups them by their own "season" field, so the
// keys and nesting of the answer do not decide the season. Plot and genre from the catalog stand
// in when the answer has none.
SeriesInfo XtreamClient::readSeriesInfo(const JsonValue& v, const std::optional<QString>& plot,
                                        const std::optional<QString>& genre) {
    if (!v.isObject()) return SeriesInfo::empty();
    const JsonValue info = v["info"].isObject() ? v["info"] : JsonValue();

    // Episodes come as an object of season arrays or as an array (of episodes or of arrays).
    QList<JsonValue> flat;
    const JsonValue episodes = v["episodes"];
    if (episodes.isObject()) {
        for (const JsonValue& season : episodes.values())
            if (season.isArray()) flat += season.elements();
    } else if (episodes.isArray()) {
        for (const JsonValue& e : episodes.elements()) {
            if (e.isArray())
                flat += e.elements();
            else
                flat.push_back(e);
        }
    }

    SeriesInfo out;
    // Maps a season number to its index in out.episodes. An index stays right when that list
    // grows, where a pointer might not. Seasons stand in the order they first appear.
    QHash<int, qsizetype> where;
    for (const JsonValue& e : flat) {
        const JsonValue id = e["id"];
        // An episode without an id could not be played, since the id is part of its address.
        if (!e.isObject() || missingOrNull(id.raw())) continue;
        const JsonValue epInfo = e["info"].isObject() ? e["info"] : JsonValue();
        Episode ep;
        ep.season = smallInt(intOrEmptyOf(e["season"].raw())).value_or(1);
        auto slot = where.find(ep.season);
        if (slot == where.end()) {
            out.episodes.push_back({ep.season, {}});
            slot = where.insert(ep.season, out.episodes.size() - 1);
        }
        // Taken after a new season has been appended, as appending may move the elements and leave
        // an earlier reference dangling.
        QList<Episode>& list = out.episodes[*slot].second;
        // A missing number is replaced by the place in the season so far: with two episodes
        // already in the list, the next one gets 3.
        ep.episodeNum = smallInt(intOrEmptyOf(e["episode_num"].raw())).value_or(int(list.size()) + 1);
        const QString titleText = nameOf(e["title"].raw()).trimmed();
        const QString cleaned = titleText.isEmpty() ? QString() : parseName(titleText).name;
        // A title that cleans down to nothing is shown as its number too.
        ep.title = cleaned.isEmpty() ? QStringLiteral("Bölüm ") + QString::number(ep.episodeNum) : cleaned;
        // Kept as text, because episodeUrl puts it into the address unchanged.
        ep.id = json::text(id.raw());
        const JsonValue ext = e["container_extension"];
        ep.containerExtension = missingOrNull(ext.raw()) ? QStringLiteral("mp4") : json::text(ext.raw());
        ep.plot = json::nonEmpty(epInfo["plot"].raw());
        // A duration of 0 or less is treated as unknown.
        if (const auto d = intOrEmptyOf(epInfo["duration_secs"].raw()); d && *d >= 1) ep.duration = *d;
        ep.image = json::img(epInfo["movie_image"].raw());
        list.push_back(std::move(ep));
    }
    // Sorted at the end, because the substitute numbers above depend on the order of arrival. The
    // sort is stable, so episodes with equal numbers keep the order of the answer.
    for (auto& [season, list] : out.episodes)
        std::stable_sort(list.begin(), list.end(),
                         [](const Episode& a, const Episode& b) { return a.episodeNum < b.episodeNum; });

    out.plot = orElse(json::nonEmpty(info["plot"].raw()), plot);
    out.cast = json::nonEmpty(info["cast"].raw());
    out.genre = orElse(json::nonEmpty(info["genre"].raw()), genre);
    out.backdrop = firstImage(info["backdrop_path"].raw());
    return out;
}

QCoro::Task<SeriesInfo> XtreamClient::seriesInfo(const Series& series) const {
    // These, like the id, are copied before the first suspension and do not depend on the caller
    // keeping series alive.
    const std::optional<QString> plot = series.plot();
    const std::optional<QString> genre = series.genre();
    const qint64 id = series.seriesId();
    Params p;
    p.push_back({QStringLiteral("action"), QStringLiteral("get_series_info")});
    p.push_back({QStringLiteral("series_id"), QString::number(id)});
    auto request = get(std::move(p));
    const JsonValue v = co_await request;
    co_return readSeriesInfo(v, plot, genre);
}

// The account is part of the path here, not of the query, so it goes through cred(). The address
// contains the password in readable form, which is why the constructor registers both with
// LogMask.
QString XtreamClient::movieUrl(const Movie& movie) const {
    return server_ + QLatin1String("/movie/") + cred() + QLatin1Char('/') +
           QString::number(movie.streamId()) + QLatin1Char('.') + movie.containerExtension();
}

// Same layout as movieUrl under "/series/", with the episode's own id, not that of the series.
QString XtreamClient::episodeUrl(const Episode& episode) const {
    return server_ + QLatin1String("/series/") + cred() + QLatin1Char('/') + episode.id + QLatin1Char('.') +
           episode.containerExtension;
}

} // namespace velmor
