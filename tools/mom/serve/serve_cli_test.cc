// `mom serve` as a process on loopback (and a Unix socket), called over HTTP as
// integrators call it, on the run's provider.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <random>
#include <thread>

#include "platform/ado/connection.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "tools/mom/cli_test_support.h"
#include "tools/mom/serve/serve_process.h"

namespace {

using Json = nlohmann::ordered_json;
using mom_service_test::ServeProcess;

constexpr char kToken[] = "s3cret-token-of-this-test-0123456789";

class ServeTest : public mom_console_test::CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (IsSkipped()) return;
    db_ = std::make_unique<testing_support::TestDatabase>(db_dir_);
    conn_ = Open(db_->connection_string());
    std::ofstream(dir_.File("token")) << kToken << "\n";
  }
  void TearDown() override {
    conn_.reset();
    db_.reset();
  }

  static com::Ptr<ado::Connection> Open(const std::string& connection_string) {
    com::Ptr<ado::Connection> c = ado::Connection::Create();
    c->Open(connection_string);
    return c;
  }
  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

  std::unique_ptr<ServeProcess> Serve(const testing_support::TestDatabase& db, std::vector<std::string> args) {
    args.insert(args.begin(), db.target());
    auto p = std::make_unique<ServeProcess>(dir_.File("registry.reg"), dir_.File("serve.log." + std::to_string(++serves_)),
                                            args);
    EXPECT_TRUE(p->Started()) << p->Stderr();
    return p;
  }
  std::unique_ptr<ServeProcess> ServeWithToken(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--token-file", dir_.File("token")};
    args.insert(args.end(), extra.begin(), extra.end());
    return Serve(*db_, args);
  }

  static httplib::Headers Auth(const std::string& key = "") {
    httplib::Headers h = {{"Authorization", std::string("Bearer ") + kToken}};
    if (!key.empty()) h.emplace("Idempotency-Key", key);
    return h;
  }

  static double Value(ado::Connection& c, const std::string& sql) {
    com::Ptr<ado::Recordset> rs = c.Execute(sql);
    return rs->Eof() ? -1 : rs->fields().Item(0).Value().ToR8();
  }

  // Every quantity and token a call could change, as one string.
  static std::string Fingerprint(ado::Connection& c) {
    std::string out;
    for (const char* sql : {"select MoRoutingDId, CompleteQty, QualifiedQty, Krts from sfc_moroutingdetail order by 1",
                            "select MoDId, QualifiedInQty, DeclaredQty, Krts from mom_orderdetail order by 1",
                            "select AllocateId, IssQty, InspQty, Krts from mom_moallocate order by 1",
                            "select count(*) from mom_order", "select count(*) from sys_idempotency"}) {
      com::Ptr<ado::Recordset> rs = c.Execute(sql);
      for (; !rs->Eof(); rs->MoveNext())
        for (int32_t i = 0; i < rs->fields().Count(); ++i) out += rs->fields().Item(i).Value().ToString() + " ";
      out += "\n";
    }
    return out;
  }

  testing_support::TempDir db_dir_;
  std::unique_ptr<testing_support::TestDatabase> db_;
  com::Ptr<ado::Connection> conn_;
  int serves_ = 0;
};

// Values "@token TABLE KEY ID" stand for the row's token in the database at hand.
Json Resolve(const Json& body, ado::Connection& c) {
  Json out = body;
  for (auto& [name, value] : out.items()) {
    if (!value.is_string() || value.get<std::string>().rfind("@token ", 0) != 0) continue;
    std::istringstream words(value.get<std::string>().substr(7));
    std::string table, key, id;
    words >> table >> key >> id;
    com::Ptr<ado::Recordset> rs =
        c.Execute("select convert(char,convert(money,Krts),2) from " + table + " where " + key + " = " + id);
    value = rs->fields().Item(0).Value().ToString();
  }
  return out;
}

// The bill list's Date is the time of the call.
Json WithoutClock(Json answer) {
  if (answer.contains("BillListRs") && answer["BillListRs"].is_object())
    for (Json& row : answer["BillListRs"]["rows"]) row.erase("Date");
  answer.erase("currentKrts");
  return answer;
}

TEST_F(ServeTest, EveryOperationAnswersAsMomCallDoes) {
  testing_support::TempDir cli_dir;
  testing_support::TestDatabase cli_db(cli_dir);
  com::Ptr<ado::Connection> cli_conn = Open(cli_db.connection_string());
  auto lines = [&](const char* command, const char* code) {
    Run r = Mom(std::string(command) + " " + Quoted(db_->target()) + " " + code);
    EXPECT_EQ(r.exit_code, 0);
    return Json::parse(r.out);
  };
  const Json so_lines = lines("so-lines", "SO0003"), ext_lines = lines("ext-lines", "EX0002");
  const Json steps[][2] = {
      {"OpMoveQtyWrB", {{"iOpMdId", 4101}, {"fNetChgQty", 1}, {"cBusType", ""}, {"Krts", "@token sfc_optransformdetail OpMdId 4101"}}},
      {"MoRoutingWrB", {{"MoRoutingDId", 3003}, {"fNetChgQty", 2.5}}},
      {"MoRoutingWrB", {{"MoRoutingDId", 3002}, {"fNetChgQty", 1}, {"Krts", "1.0000"}}},
      {"MoInQtyWrB", {{"iMoDId", 1002}, {"fNetChgQty", 1}, {"cBusType", "产品入库"}, {"Krts", "@token mom_orderdetail MoDId 1002"}, {"CurDate", "2024-05-01"}}},
      {"MoInQtyWrB", {{"iMoDId", 1002}, {"fNetChgQty", 1}, {"cBusType", "产品检验"}, {"Krts", ""}, {"isChk", false}}},
      {"MoInQtyWrB", {{"iMoDId", 1002}, {"fNetChgQty", 1}, {"cBusType", "产品入库 "}, {"Krts", ""}}},
      {"MoQtyWrB", {{"iMoDId", 1001}, {"bBPFlag", false}, {"fNetChgQty", 1}, {"cBusType", "产品入库"}, {"Krts", "@token mom_orderdetail MoDId 1001"}}},
      {"MoQtyWrB", {{"iMoDId", 5007}, {"bBPFlag", true}, {"fNetChgQty", 1}, {"cBusType", "产品入库"}, {"Krts", "@token mom_moallocate AllocateId 5007"}}},
      {"MoQtyWrB", {{"iMoDId", 999999}, {"bBPFlag", false}, {"fNetChgQty", 1}, {"cBusType", "产品入库"}, {"Krts", ""}}},
      {"MoQtyWrBfromQc", {{"iCompletedId", 1002}, {"iMoAllocateId", 0}, {"fNetChgQty", 1}, {"cBusType", "产品检验"}}},
      {"MORMOutQtyWrB", {{"MoAllocateId", 5001}, {"fNetChgQty", 2}, {"cBusType", "生产领料"}, {"bChk", true}, {"Krts", "@token mom_moallocate AllocateId 5001"}}},
      {"MORMOutQtyWrB", {{"MoAllocateId", 5001}, {"fNetChgQty", -100}, {"cBusType", "生产领料"}, {"bChk", true}}},
      {"STPullfromMORM", {{"MoAllocateId", 5004}, {"PQty", 3}}},
      {"STPullfromMORP", {{"MoAllocateId", 5004}, {"SQty", 5}}},
      {"GetBFRds", {{"moDId", 1001}, {"NetChgQty", 10}, {"bCheck", false}}},
      {"GetBFRds", {{"moDId", 1004}, {"NetChgQty", 1}, {"bCheck", true}}},
      {"PushMoFromSo", {{"SoRs", so_lines}}},
      {"PushMoFromSo", {{"SoRs", ext_lines}, {"cFrom", "EX"}}},
  };
  auto server = ServeWithToken();
  ASSERT_TRUE(server->Started());
  httplib::Client http("127.0.0.1", server->port());
  int files = 0;
  for (const auto& [operation_json, body] : steps) {
    const std::string operation = operation_json.get<std::string>();
    // mom call on one database...
    std::string args;
    const Json cli_body = Resolve(body, *cli_conn);
    for (const auto& [name, value] : cli_body.items()) {
      std::string text;
      if (value.is_string()) {
        text = value.get<std::string>();
      } else if (value.is_structured()) {
        text = "@" + dir_.File("arg" + std::to_string(++files) + ".json");
        std::ofstream(text.substr(1)) << value.dump();
      } else {
        text = value.dump();
      }
      args += " " + Quoted(name + "=" + text);
    }
    Run cli = Mom("call " + Quoted(cli_db.target()) + " " + operation + args);
    // ... and the service on the other, which has seen the same calls.
    auto res = http.Post(("/v1/call/" + operation).c_str(), Auth(), Resolve(body, *conn_).dump(), "application/json");
    ASSERT_TRUE(res) << operation;
    const Json cli_answer = Json::parse(cli.out), http_answer = Json::parse(res->body);
    EXPECT_EQ(WithoutClock(http_answer), WithoutClock(cli_answer)) << operation << " " << body.dump();
    if (cli.exit_code == 3) {
      EXPECT_EQ(res->status, 500) << operation;
    } else {
      ASSERT_EQ(cli.exit_code, 0) << operation << cli.out;
      const bool stale = cli_answer["ErrMsg"] == "记录已经被其他人员删除或更新，请刷新后再试";
      EXPECT_EQ(res->status, stale ? 409 : 200) << operation << " " << res->body;
      EXPECT_EQ(http_answer.contains("currentKrts"), stale);
    }
  }
  EXPECT_EQ(Fingerprint(*conn_), Fingerprint(*cli_conn));
  // Every request was logged, each with its operation and duration.
  server->Stop();
  int logged = 0;
  for (const nlohmann::json& line : server->LogLines())
    if (line.value("event", "") == "request") {
      ++logged;
      EXPECT_TRUE(line.contains("operation") && line.contains("duration_ms") && line.contains("status")) << line;
    }
  EXPECT_EQ(logged, static_cast<int>(std::size(steps)));
}

// Sends a request and hangs up without reading the answer; with `reset` the
// connection is torn down at once (the service may never see the request).
void SendAndHangUp(int port, const std::string& request, bool reset) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    for (size_t sent = 0; sent < request.size();) {
      ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (reset) {
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
  }
  ::close(fd);
}

TEST_F(ServeTest, EightClientsRetryingLostAnswersPostEveryKeyOnce) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitized run looks for memory faults on the same paths; the plain run counts.
  constexpr int kClients = 8, kPostings = 100;
#else
  constexpr int kClients = 8, kPostings = 500;
#endif
  const double start = Value(*conn_, "select CompleteQty from sfc_moroutingdetail where MoRoutingDId = 3003");
  auto server = ServeWithToken({"--threads", "8"});
  ASSERT_TRUE(server->Started());
  std::atomic<int> dropped{0}, duplicates{0}, replays{0}, failures{0};
  std::vector<double> posted(kClients, 0);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      std::mt19937 random(1000 + c);
      httplib::Client http("127.0.0.1", server->port());
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      for (int i = 0; i < kPostings; ++i) {
        const std::string key = "c" + std::to_string(c) + "-" + std::to_string(i);
        const double qty = 0.25 * (1 + (i + c) % 7);  // exact in binary and in decimal
        const std::string body = R"({"MoRoutingDId": 3003, "fNetChgQty": )" + std::to_string(qty) + "}";
        const int fate = static_cast<int>(random() % 10);
        if (fate < 2) {
          ++dropped;
          SendAndHangUp(server->port(),
                        "POST /v1/call/MoRoutingWrB HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                            std::string(kToken) + "\r\nIdempotency-Key: " + key +
                            "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body,
                        fate == 1);
        }
        // The client retries until it has an answer.
        for (int attempt = 0;; ++attempt) {
          auto res = http.Post("/v1/call/MoRoutingWrB", Auth(key), body, "application/json");
          if (res && res->status == 200 && Json::parse(res->body)["result"] == true) {
            replays += res->has_header("Idempotent-Replayed");
            break;
          }
          if (attempt == 20) {
            ++failures;
            break;
          }
        }
        posted[c] += qty;
        if (fate == 2) {  // the answer came, and the request is delivered once more
          ++duplicates;
          auto res = http.Post("/v1/call/MoRoutingWrB", Auth(key), body, "application/json");
          if (res && res->has_header("Idempotent-Replayed")) ++replays;
        }
      }
    });
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(failures, 0);
  double total = 0;
  for (double p : posted) total += p;
  EXPECT_DOUBLE_EQ(Value(*conn_, "select CompleteQty from sfc_moroutingdetail where MoRoutingDId = 3003"), start + total);
  EXPECT_EQ(Value(*conn_, "select count(*) from sys_idempotency where HttpStatus = 200"), kClients * kPostings);
  EXPECT_GE(replays, duplicates);
  EXPECT_GT(dropped, 0);
  // The service also replayed the lost requests that reached it after their retry.
  auto metrics = httplib::Client("127.0.0.1", server->port()).Get("/v1/metrics", Auth());
  ASSERT_TRUE(metrics);
  const std::string counter = "mom_idempotent_replays_total{operation=\"MoRoutingWrB\"} ";
  size_t at = metrics->body.find(counter);
  ASSERT_NE(at, std::string::npos) << metrics->body.substr(0, 2000);
  EXPECT_GE(std::stoi(metrics->body.substr(at + counter.size())), replays.load());
  EXPECT_EQ(server->Stop(), 0);
}

TEST_F(ServeTest, BadRequestsAreRefusedClearlyAndChangeNothing) {
  const std::string before = Fingerprint(*conn_);
  auto server = ServeWithToken({"--max-body", "4096"});
  ASSERT_TRUE(server->Started());
  const std::string good = R"({"MoRoutingDId": 3003, "fNetChgQty": 1})";
  const std::string huge = R"({"MoRoutingDId": 3003, "fNetChgQty": 1, "ErrMsg": ")" + std::string(5000, 'x') + "\"}";
  struct Case {
    const char* method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    int status;
    const char* says;
  } cases[] = {
      {"POST", "/v1/call/MoRoutingWrB", {}, good, 401, "Authorization: Bearer"},
      {"POST", "/v1/call/MoRoutingWrB", {{"Authorization", "Bearer wrong-token-wrong-token-wrong"}}, good, 401, "Bearer"},
      {"POST", "/v1/call/MoRoutingWrB", {{"Authorization", std::string("Basic ") + kToken}}, good, 401, "Bearer"},
      {"POST", "/v1/call/MoRoutingWrB", {}, huge, 401, "Bearer"},
      {"GET", "/v1/metrics", {}, "", 401, "Bearer"},
      {"POST", "/v1/call/MoRoutingWrB", Auth(), huge, 413, "longer than 4096 bytes"},
      {"POST", "/v1/call/MoRoutingWrB", Auth("k1"), "{\"MoRoutingDId\": 3003, ", 400, "not valid JSON"},
      {"POST", "/v1/call/MoRoutingWrB", Auth(), "{\"cBusType\": \"\xff\xfe\"}", 400, "not valid JSON"},
      {"POST", "/v1/call/MoRoutingWrB", Auth("k2"), R"({"MoRoutingDId": "3003", "fNetChgQty": 1})", 400,
       "MoRoutingDId: expected an integer"},
      {"POST", "/v1/call/MoRoutingWrB", Auth(), R"({"MoRoutingDId": 3003, "fNetChgQty": true})", 400,
       "fNetChgQty: expected a number"},
      {"POST", "/v1/call/MoRoutingWrB", Auth(), R"({"MoRoutingDId": 3003})", 400, "missing argument fNetChgQty"},
      {"POST", "/v1/call/MoRoutingWrB", Auth(), "null", 400, "JSON object"},
      {"POST", "/v1/call/Frobnicate", Auth(), good, 404, "unknown operation Frobnicate"},
      {"GET", "/v1/call/MoRoutingWrB", Auth(), "", 404, "POST /v1/call/{Operation}"},
      {"POST", "/v1/calls", Auth(), good, 404, "no such resource"},
  };
  httplib::Client http("127.0.0.1", server->port());
  for (const Case& c : cases) {
    auto res = std::string(c.method) == "GET" ? http.Get(c.path.c_str(), c.headers)
                                              : http.Post(c.path.c_str(), c.headers, c.body, "application/json");
    ASSERT_TRUE(res) << c.path << " " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status) << c.path << " " << c.body.substr(0, 60) << "\n" << res->body;
    Json answer = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << res->body;
    EXPECT_NE(answer["error"]["description"].get<std::string>().find(c.says), std::string::npos) << res->body;
  }
  auto health = http.Get("/v1/health");  // open to load balancers
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(Fingerprint(*conn_), before);
  // Each refusal has its log line; those without a token say why.
  server->Stop();
  std::map<int, int> statuses;
  for (const nlohmann::json& line : server->LogLines()) {
    if (line.value("event", "") != "request") continue;
    ++statuses[line.value("status", 0)];
    if (line.value("status", 0) == 401) {
      EXPECT_TRUE(line.contains("reason")) << line;
    }
    EXPECT_EQ(line.dump().find(kToken), std::string::npos);
  }
  EXPECT_EQ(statuses[401], 5);
  EXPECT_EQ(statuses[413], 1);
  EXPECT_EQ(statuses[400], 6);
  EXPECT_EQ(statuses[404], 3);
}

TEST_F(ServeTest, TheServiceStartsOnlyWhereAndAsItIsToldTo) {
  const std::string db = Quoted(db_->target()), token = Quoted(dir_.File("token"));
  std::ofstream(dir_.File("short")) << "tooshort\n";
  std::ofstream(dir_.File("notes.db")).flush();
  struct Case {
    std::string args;
    int exit_code;
    const char* says;
  } cases[] = {
      {db, 2, "bearer token"},
      {db + " --insecure-loopback --listen 0.0.0.0:0", 2, "only loopback"},
      {db + " --token-file " + token + " --insecure-loopback", 2, "not both"},
      {db + " --token-file " + Quoted(dir_.File("short")), 2, "shorter than 16"},
      {db + " --token-file " + Quoted(dir_.File("none")), 2, "cannot read the token file"},
      {db + " --insecure-loopback --listen 127.0.0.1:0 --socket " + Quoted(dir_.File("s")), 2, "one --listen or --socket"},
      {db + " --insecure-loopback --listen 127.0.0.1", 2, "ADDR:PORT"},
      {db + " --insecure-loopback --threads 0", 2, "--threads"},
      {Quoted(dir_.File("missing.db")) + " --insecure-loopback", 2, "database does not exist"},
      {Quoted(dir_.File("notes.db")) + " --insecure-loopback --listen 127.0.0.1:0", 1, "mom init"},
      {db + " --insecure-loopback --socket " + Quoted(dir_.File("token")), 1, "is not a socket"},
  };
  for (const Case& c : cases) {
    Run r = Mom("serve " + c.args);
    std::ifstream err(dir_.File("stderr"));
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.args << "\n" << text;
  }
  {  // nothing of the service's was made in it
    com::Ptr<ado::Connection> notes = Open(ado::ConnectionString::ForSqliteFile(dir_.File("notes.db")));
    EXPECT_EQ(Value(*notes, "select count(*) from sqlite_master"), 0);
  }
  std::ifstream kept(dir_.File("token"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(kToken) + "\n");

  // A port that is taken.
  auto first = ServeWithToken();
  ASSERT_TRUE(first->Started());
  Run taken = Mom("serve " + db + " --token-file " + token + " --listen 127.0.0.1:" + std::to_string(first->port()));
  EXPECT_EQ(taken.exit_code, 1);
}

// On a Unix socket, on a database made before the service had its table, with keys
// that expire after a second.
TEST_F(ServeTest, UnixSocketOldDatabaseAndExpiringKeys) {
  conn_->Execute("drop table sys_idempotency");
  const std::string socket = dir_.File("mom.sock");
  auto server = Serve(*db_, {"--socket", socket, "--insecure-loopback", "--key-ttl", "1"});
  ASSERT_TRUE(server->Started());
  EXPECT_EQ(server->address(), "unix:" + socket);
  httplib::Client http(socket, 80);
  http.set_address_family(AF_UNIX);
  const std::string body = R"({"MoRoutingDId": 3003, "fNetChgQty": 1})";
  httplib::Headers key = {{"Idempotency-Key", "one"}};
  auto first = http.Post("/v1/call/MoRoutingWrB", key, body, "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200) << first->body;
  auto again = http.Post("/v1/call/MoRoutingWrB", key, body, "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get_header_value("Idempotent-Replayed"), "true");
  // The sweeper removes the key within a few seconds.
  double left = 1;
  for (int i = 0; i < 100 && left > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    left = Value(*conn_, "select count(*) from sys_idempotency");
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(server->Stop(), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_EQ(Value(*conn_, "select CompleteQty from sfc_moroutingdetail where MoRoutingDId = 3003"), 3 + 1);
}

}  // namespace
