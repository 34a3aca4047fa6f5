/*
 * Runs HTTP transfers on one worker thread around a libcurl multi handle. Perform queues a Job and
 * wakes the worker, whose loop takes over the queue, starts an easy handle per job, drives them
 * together and reports each finished one to its sink. The mutex guards queue, inFlight and
 * stopping; the map of running jobs is local to the worker. The multi handle is created before the
 * thread starts and cleaned up after it is joined, and in between other threads only wake it.
 */
#include "engine/net/curl/CurlHttpClient.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

// curl_global_init is not thread-safe on every libcurl; the first client does it, on its own thread.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one transfer. libcurl keeps raw pointers to the job, its error buffer, header list and
// POST body, so the job must stay at one address; only the unique_ptr owning it moves.
struct Job {
    HttpRequest request;
    HttpClient::ResultSink done;
    std::string body;
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    bool tooLarge = false;
    std::size_t maxBytes = 0;

    // libcurl does not copy the header list, so it is freed here, after the easy handle using it
    // has been cleaned up.
    ~Job() {
        if (headers != nullptr) {
            curl_slist_free_all(headers);
        }
    }
};

} // namespace

struct CurlHttpClient::Worker {
    std::mutex mutex;
    std::deque<std::unique_ptr<Job>> queue; // waiting to be added to the multi handle
    std::size_t inFlight = 0;               // queued or running; guarded by mutex
    // Atomic because ConnectionsOpened reads it without the mutex while the worker adds to it.
    std::atomic<std::size_t> connectionsOpened{0};
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread thread;

    void Run();
    void Start(std::unique_ptr<Job> job, std::map<CURL*, std::unique_ptr<Job>>& running);
    void Finish(CURL* easy, CURLcode code, std::map<CURL*, std::unique_ptr<Job>>& running);
};

namespace {

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the stored body never exceeds the limit: with a limit of 10 and
    // 8 bytes held, a chunk of 2 fits and a chunk of 3 ends the transfer.
    if (job->body.size() + bytes > job->maxBytes) {
        job->tooLarge = true;
        return 0; // makes curl stop with CURLE_WRITE_ERROR
    }
    job->body.append(data, bytes);
    return bytes;
}

} // namespace

// --- Client ---

CurlHttpClient::CurlHttpClient(CurlHttpClientConfig config)
    : config_(config), worker_(std::make_unique<Worker>()) {
    InitialiseCurlOnce();
    worker_->multi = curl_multi_init();
    curl_multi_setopt(worker_->multi, CURLMOPT_MAXCONNECTS, MAX_KEPT_CONNECTIONS);
    // Started last, since Run uses the multi handle at once. The raw pointer stays valid because
    // the destructor joins the thread before worker_ is released.
    worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        const std::lock_guard lock(worker_->mutex);
        worker_->stopping = true;
    }
    // Cuts short a poll that could otherwise sleep for up to a second before seeing the flag.
    curl_multi_wakeup(worker_->multi);
    // The worker still detaches its remaining handles from the multi handle on the way out, so
    // cleanup has to wait for the join.
    worker_->thread.join();
    curl_multi_cleanup(worker_->multi);
}

std::size_t CurlHttpClient::ConnectionsOpened() const {
    return worker_->connectionsOpened.load();
}

void CurlHttpClient::Perform(HttpRequest request, ResultSink done) {
    auto job = std::make_unique<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    job->maxBytes = config_.maxResponseBytes;
    {
        const std::lock_guard lock(worker_->mutex);
        // Running transfers count too: with a limit of 2 and two running, a third is refused even
        // though the queue is empty. The job is moved only on acceptance, so a non-null job
        // afterwards means refusal.
        if (!worker_->stopping && worker_->inFlight < config_.maxRequests) {
            ++worker_->inFlight;
            worker_->queue.push_back(std::move(job));
        }
    }
    if (job) {
        // Called after the lock is released, so the sink may call Perform again.
        job->done(HttpResponse::Failed("HTTP request queue is full"));
        return;
    }
    // A wake-up sent while the worker is not polling makes its next poll return at once, so a new
    // job is not left waiting.
    curl_multi_wakeup(worker_->multi);
}

// --- Worker ---

void CurlHttpClient::Worker::Start(std::unique_ptr<Job> job, std::map<CURL*, std::unique_ptr<Job>>& running) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        job->done(HttpResponse::Failed("Could not create a curl handle"));
        const std::lock_guard lock(mutex);
        --inFlight;
        return;
    }
    const HttpRequest& request = job->request;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Limits the URL to these two schemes; the next option does the same for redirect targets.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
    // Signals are the process's business, not a worker thread's (and time-outs must not use them).
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The connection outlives this handle in the multi handle's cache, for the next request.
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, MAX_REUSED_IDLE_SECONDS);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
    switch (request.method) {
    case HttpMethod::Head:
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        break;
    case HttpMethod::Get:
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
        // The explicit size lets the body contain zero bytes. libcurl reads the data in place, so
        // it must stay in the job until the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        break;
    }
    if (request.timeoutSeconds > 0) {
        // 1.5 seconds becomes 1500 ms. With zero or less the option stays unset, which means no
        // overall limit.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0));
    }
    for (const auto& [name, value] : request.headers) {
        // The append copies the text, so the temporary string may go.
        job->headers = curl_slist_append(job->headers, (name + ": " + value).c_str());
    }
    // No expect-continue handshake: a small POST goes out in one piece.
    job->headers = curl_slist_append(job->headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headers);
    curl_multi_add_handle(multi, easy);
    // Keyed by easy handle, because that is what the completion message carries.
    running.emplace(easy, std::move(job));
}

void CurlHttpClient::Worker::Finish(CURL* easy, CURLcode code,
                                    std::map<CURL*, std::unique_ptr<Job>>& running) {
    auto found = running.find(easy);
    // Held locally to the end of the function, so the buffers libcurl points to outlive the
    // cleanup of the handle.
    std::unique_ptr<Job> job = std::move(found->second);
    running.erase(found);
    long status = 0;
    // Both values must be read before the handle is cleaned up.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    long connects = 0;
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    // A reused connection adds 0; a redirect to another host can add more than one.
    connectionsOpened += static_cast<std::size_t>(std::max(connects, 0L));
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);

    HttpResponse response;
    // Tested first, because CollectBody's refusal also arrives as a write error, which would hide
    // the real reason.
    if (job->tooLarge) {
        response = HttpResponse::Failed("Response body too large");
    } else if (code != CURLE_OK) {
        response = HttpResponse::Failed(job->errorText[0] != '\0' ? std::string(job->errorText)
                                                                  : std::string(curl_easy_strerror(code)));
    } else {
        // An error status is still a completed transfer: a 404 comes here and gets success false
        // with "HTTP 404".
        response = HttpResponse::Status(static_cast<int>(status), std::move(job->body));
    }
    job->done(std::move(response));
    // The slot is freed only after the sink returns, so a Perform made inside the sink still
    // counts this request against the limit.
    const std::lock_guard lock(mutex);
    --inFlight;
}

void CurlHttpClient::Worker::Run() {
    std::map<CURL*, std::unique_ptr<Job>> running;
    for (;;) {
        std::deque<std::unique_ptr<Job>> fresh;
        {
            const std::lock_guard lock(mutex);
            if (stopping) {
                break;
            }
            // Emptied by swap so that Start runs unlocked; it takes the same mutex itself when no
            // handle can be created.
            fresh.swap(queue);
        }
        for (auto& job : fresh) {
            Start(std::move(job), running);
        }
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                // Finish removes the handle, which invalidates the message, so its fields are
                // passed by value and not read again.
                Finish(message->easy_handle, message->data.result, running);
            }
        }
        // Sleeps until a socket is ready, a time-out is due or Perform/the destructor wakes it.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Abandoned: the sinks are dropped uncalled, as the interface promises.
    for (auto& [easy, job] : running) {
        // Handles go before their jobs, since they still point into them.
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    running.clear();
    const std::lock_guard lock(mutex);
    // Cannot refill afterwards: Perform refuses jobs once stopping is set.
    queue.clear();
}

} // namespace engine
