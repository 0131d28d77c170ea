#include "platform/lock/PamAuthenticator.h"

#include "core/model/WorkerTask.h"

#include <QThreadPool>

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string.h>
#include <unistd.h>
#include <vector>

namespace kv {
namespace {

const QString kDomain = QStringLiteral("kv.lock");

Error lockError(int code, const QString& message)
{
    return Error{kDomain, code, message};
}

void scrub(QByteArray& bytes)
{
    // data() detaches a shared buffer; the caller hands over the only copy it has.
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), static_cast<size_t>(bytes.size()));
    bytes.clear();
}

// What the conversation answers with: the password for the one hidden prompt, nothing else.
struct Conversation
{
    const QByteArray* password = nullptr;
    QByteArray user;
    int hiddenPrompts = 0;
};

char* copyForPam(const QByteArray& bytes)
{
    // PAM frees (and the modules scrub) the answer with free().
    auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
    if (out) {
        std::memcpy(out, bytes.constData(), static_cast<size_t>(bytes.size()));
        out[bytes.size()] = '\0';
    }
    return out;
}

void freeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (responses[i].resp) {
            explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
            std::free(responses[i].resp);
        }
    }
    std::free(responses);
}

extern "C" int converse(int count, const pam_message** messages, pam_response** out, void* appdata)
{
    if (count <= 0 || !messages || !out || !appdata)
        return PAM_CONV_ERR;
    auto* conversation = static_cast<Conversation*>(appdata);
    auto* responses = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!responses)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            // A second hidden prompt asks for something other than the one password we have
            // (a one-time code, a new password); answering it with the password would be wrong.
            if (++conversation->hiddenPrompts > 1) {
                freeResponses(responses, count);
                return PAM_CONV_ERR;
            }
            responses[i].resp = copyForPam(*conversation->password);
            break;
        case PAM_PROMPT_ECHO_ON:
            responses[i].resp = copyForPam(conversation->user);
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            freeResponses(responses, count);
            return PAM_CONV_ERR;
        }
        if ((messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || messages[i]->msg_style == PAM_PROMPT_ECHO_ON) &&
            !responses[i].resp) {
            freeResponses(responses, count);
            return PAM_BUF_ERR;
        }
    }
    *out = responses;
    return PAM_SUCCESS;
}

Status fromPam(pam_handle_t* handle, int code)
{
    switch (code) {
    case PAM_SUCCESS:
        return Status::success(Done{});
    // An unknown user reads the same as a wrong password.
    case PAM_AUTH_ERR:
    case PAM_USER_UNKNOWN:
    case PAM_MAXTRIES:
    case PAM_CRED_INSUFFICIENT:
        return lockError(1, QStringLiteral("The password is incorrect."));
    default:
        return lockError(3, QStringLiteral("The password could not be checked (%1).")
                                .arg(QString::fromLocal8Bit(pam_strerror(handle, code))));
    }
}

} // namespace

PamAuthenticator::PamAuthenticator()
    : PamAuthenticator(Options{})
{
}

PamAuthenticator::PamAuthenticator(Options options)
    : m_options(std::move(options))
    , m_pool(std::make_unique<QThreadPool>())
{
    // One check at a time, on a thread of its own: an unlock never waits behind an import, an
    // export or a picture's decode on the shared pool.
    m_pool->setMaxThreadCount(1);
    if (m_options.user.isEmpty())
        m_options.user = currentUserName();
}

PamAuthenticator::~PamAuthenticator() = default;

QString PamAuthenticator::currentUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

bool PamAuthenticator::isAvailable() const
{
    return !m_options.user.isEmpty() && !m_options.service.isEmpty();
}

Status PamAuthenticator::checkNow(const QString& service, const QString& user, QByteArray& password)
{
    struct Scrubber
    {
        QByteArray& bytes;
        ~Scrubber() { scrub(bytes); }
    } scrubber{password};

    if (service.isEmpty() || user.isEmpty())
        return lockError(2, QStringLiteral("The password cannot be checked on this computer."));
    // An account without a password never opens the lock.
    if (password.isEmpty())
        return lockError(1, QStringLiteral("The password is incorrect."));

    Conversation conversation;
    conversation.password = &password;
    conversation.user = user.toLocal8Bit();
    const pam_conv conv{&converse, &conversation};
    pam_handle_t* handle = nullptr;
    int code = pam_start(service.toLocal8Bit().constData(), conversation.user.constData(), &conv, &handle);
    if (code != PAM_SUCCESS || !handle) {
        if (handle)
            pam_end(handle, code);
        return lockError(2, QStringLiteral("The password cannot be checked on this computer."));
    }
    code = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (code == PAM_SUCCESS) {
        // A locked or expired account does not open the lock; one that only has to change its
        // password soon still proves who is typing.
        const int account = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
        code = account == PAM_NEW_AUTHTOK_REQD ? PAM_SUCCESS : account;
    }
    Status result = fromPam(handle, code);
    pam_end(handle, code);
    return result;
}

void PamAuthenticator::check(const QString& password, QObject* context, Callback done)
{
    // The worker owns the only byte copy and scrubs it when it is done, whatever the outcome.
    auto bytes = std::make_shared<QByteArray>(password.toUtf8());
    const QString service = m_options.service;
    const QString user = m_options.user;
    // Fails closed: a check that could not finish proves nothing.
    const auto answer = [done = std::move(done)](const std::optional<Error>& error) {
        done(error ? Status::failure(*error) : Status::success(Done{}));
    };
    WorkerTask::start<std::optional<Error>>(
        m_pool.get(), context,
        [bytes, service, user](const WorkerTask::CancelCheck&) -> std::optional<Error> {
            Status status = lockError(3, QStringLiteral("The password could not be checked."));
            try {
                status = checkNow(service, user, *bytes);
            } catch (...) {
                scrub(*bytes);
            }
            if (status.ok())
                return std::nullopt;
            return status.error();
        },
        answer, [answer](const Error&) { answer(lockError(3, QStringLiteral("The password could not be checked."))); });
}

} // namespace kv
