/*
 * A blocking HTTP GET built on a QNetworkAccessManager, which is created on first use with no
 * proxy. Get pumps the application's messages in 10 ms idle steps until the reply finishes. It
 * aborts when the application terminates or when the body would exceed MaxBodyBytes. A status of
 * 400 or above calls OnFailure and returns false. Other network errors throw EngineError, and a
 * transfer timeout is reported as "Connection timed out". Success stores the raw body bytes.
 */
#include "platform/http.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "platform/base/sjis.h"
#include "platform/forms.h"

struct TNMHTTP::Impl {
    std::unique_ptr<QNetworkAccessManager> manager;
};

TNMHTTP::TNMHTTP() : impl_(std::make_unique<Impl>()) {}

TNMHTTP::~TNMHTTP() = default;

bool TNMHTTP::Get(const std::string& url) {
    // Results are reset first, so any failure leaves an empty body and status 0 (or the HTTP
    // status, once one has been read).
    Body.clear();
    StatusCode = 0;
    if (!impl_->manager) {
        impl_->manager = std::make_unique<QNetworkAccessManager>();
        impl_->manager->setProxy(QNetworkProxy::NoProxy);
    }
    QNetworkRequest request(QUrl(QString::fromStdString(vesk::SjisToUtf8(url))));
    request.setTransferTimeout(TimeOut);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The QPointer turns null if the reply is deleted while messages are being pumped.
    QPointer<QNetworkReply> reply = impl_->manager->get(request);

    bool tooLarge = false;
    const qint64 limit = static_cast<qint64>(MaxBodyBytes);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&, reply](qint64 received, qint64 total) {
        // Checks both the bytes received so far and the announced total, which is -1 when unknown.
        if (received > limit || total > limit) {
            tooLarge = true;
            reply->abort();
        }
    });
    bool quit = false;
    while (reply && !reply->isFinished()) {
        if (Application->Terminated()) {
            quit = true;
            reply->abort();
            break;
        }
        // A nested message loop: timers and input handlers of the program run while Get waits.
        Application->ProcessMessagesAndIdle(10);
    }
    if (!reply) return false;
    // The handler above refers to this frame; nothing may reach it once Get has returned.
    reply->disconnect();
    // deleteLater keeps the reply valid for the reads below until control returns to the event
    // loop.
    reply->deleteLater();
    if (quit || tooLarge) return false;

    StatusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (StatusCode >= 400) {
        if (OnFailure) OnFailure();
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A transfer timeout aborts the reply as a cancellation; the size and terminate aborts
        // have already returned, so a cancellation here means a timeout.
        QString text = reply->error() == QNetworkReply::OperationCanceledError ? QStringLiteral("Connection timed out")
                                                                               : reply->errorString();
        throw EngineError(vesk::Utf8ToSjis(text.toStdString()));
    }
    QByteArray bytes = reply->readAll();
    // Checks the final data again, in case it grew past the limit without a progress report.
    if (bytes.size() > limit) return false;
    Body.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}
