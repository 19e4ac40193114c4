#include "platform/net/http.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <algorithm>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"

namespace {

enum class Ending { Finished, TooLarge, TimedOut, Quit };

// Takes the body out of the reply as it arrives, so the network layer never holds more than its
// read buffer; a body that passes the limit ends the transfer at once.
class BodyReader {
public:
    BodyReader(QNetworkReply* reply, std::string& body, size_t limit) : reply_(reply), body_(body), limit_(limit) {}

    bool TooLarge() const { return tooLarge_; }

    // A length the server announces beyond the limit ends the transfer before any byte of it.
    void CheckAnnouncedLength() {
        bool known = false;
        const qlonglong length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > 0 && static_cast<unsigned long long>(length) > limit_) Refuse();
    }

    void TakeAvailable() {
        while (!tooLarge_ && reply_->bytesAvailable() > 0) {
            ReserveOnce();
            // One byte more than the limit is enough to know the body is too large.
            const qint64 room = static_cast<qint64>(limit_ - body_.size()) + 1;
            const qint64 want = std::min(reply_->bytesAvailable(), room);
            // Read straight into the reserved room: no piece is held twice.
            const size_t had = body_.size();
            body_.resize(had + static_cast<size_t>(want));
            const qint64 got = reply_->read(body_.data() + had, want);
            body_.resize(had + static_cast<size_t>(std::max<qint64>(got, 0)));
            if (got <= 0) return;
            if (body_.size() > limit_) Refuse();
        }
    }

private:
    // Room for the whole body at once (the announced length, else the limit): the string never
    // grows by copying, which would hold the old and the new buffer together. Untouched room
    // costs no memory.
    void ReserveOnce() {
        if (reserved_) return;
        reserved_ = true;
        bool known = false;
        const qlonglong length = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        const size_t wanted = known && length >= 0 ? static_cast<size_t>(length) : limit_;
        body_.reserve(std::min(wanted, limit_) + 1);
    }

    void Refuse() {
        tooLarge_ = true;
        std::string().swap(body_);
        reply_->abort();
    }

    QNetworkReply* reply_;
    std::string& body_;
    size_t limit_;
    bool tooLarge_ = false;
    bool reserved_ = false;
};

}  // namespace

struct TNMHTTP::Impl {
    std::unique_ptr<QNetworkAccessManager> manager;
};

TNMHTTP::TNMHTTP() : impl_(std::make_unique<Impl>()) {}

TNMHTTP::~TNMHTTP() = default;

bool TNMHTTP::Get(const std::string& url) {
    std::string().swap(Body);
    StatusCode = 0;
    if (!impl_->manager) {
        impl_->manager = std::make_unique<QNetworkAccessManager>();
        impl_->manager->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(QUrl(QString::fromStdString(vesk::SjisToUtf8(url))));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QElapsedTimer clock;
    clock.start();
    QPointer<QNetworkReply> reply = impl_->manager->get(request);
    reply->setReadBufferSize(static_cast<qint64>(kReadBufferBytes));

    BodyReader reader(reply, Body, MaxBodyBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&reader] { reader.CheckAnnouncedLength(); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&reader] { reader.TakeAvailable(); });
    Ending ending = Ending::Finished;
    while (reply && !reply->isFinished()) {
        if (Application->Terminated()) ending = Ending::Quit;
        else if (TimeOut > 0 && clock.elapsed() >= TimeOut) ending = Ending::TimedOut;
        if (ending != Ending::Finished) {
            reply->abort();
            break;
        }
        Application->ProcessMessagesAndIdle(10);
    }
    if (!reply) return false;
    if (reader.TooLarge()) ending = Ending::TooLarge;
    // The handlers above refer to this frame; nothing may reach them once Get has returned.
    reply->disconnect();
    reply->deleteLater();
    StatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool loaded = ending == Ending::Finished && StatusCode < 400 && reply->error() == QNetworkReply::NoError;
    if (!loaded) std::string().swap(Body);  // a failed fetch keeps none of its bytes
    if (ending == Ending::Quit) return false;
    if (ending == Ending::TimedOut) throw EngineError("Connection timed out");
    if (StatusCode >= 400) {
        if (OnFailure) OnFailure();
        return false;
    }
    if (ending == Ending::TooLarge) return false;
    if (!loaded) throw EngineError(vesk::Utf8ToSjis(reply->errorString().toStdString()));
    return true;
}
