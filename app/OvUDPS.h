// The UDP service: one worker thread receives datagrams on a local address
// and port, hands each one to the GUI thread through OnGetPacketUDP, sends the
// handler's reply back to the sender, and sends the application's datagrams
// from a queue, one per pass. It also tells the machine's addresses, host
// name and hardware address, and stops its worker when its owner form closes.
#pragma once

#include <iphlpapi.h>
#include <nb30.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "base/Forms.h"
#include "base/Lists.h"
#include "base/Threads.h"

class TUDPBlockSocket;
class TUDPThread;
class TUDPClientThread;

// Told once a worker has closed its socket and so let go of its port. A
// worker and the service that cut it loose share it: a worker started after
// it on the same port waits for it before it binds.
class TPortRelease {
 public:
  TPortRelease();
  ~TPortRelease();
  TPortRelease(const TPortRelease&) = delete;
  TPortRelease& operator=(const TPortRelease&) = delete;
  void Release();
  bool Released() const;
  // A manual-reset event, set by Release.
  HANDLE Event() const { return FEvent; }

 private:
  HANDLE FEvent;
};

using TOnGetPacketUDP = TEvent<void(TObject* Sender, const String& PacketUDP, const String& PacketUDPHex,
                                           const String& PeerIP, const String& PeerPort, String& Response)>;
using TOnUDPStatus = TEvent<void(TObject* Sender, bool Active, int Error, const String& ErrorDesc)>;

// The adapter query; replaceable so that tests can play any machine.
using TGetAdaptersInfoFunc = ULONG (*)(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer);
extern TGetAdaptersInfoFunc GetAdaptersInfoSeam;
// The NetBIOS call, replaceable in the same way.
using TNetbiosFunc = UCHAR (*)(PNCB Ncb);
extern TNetbiosFunc NetbiosSeam;

// Lists the adapters into List: their hardware addresses ("00-1A-..."), or
// their first IPv4 addresses, or eight descriptive lines each; adapters
// without a gateway only when WithoutGateway. A failed query leaves one line
// that says why.
void GetAdapterList(TStrings* List, bool WithoutGateway, bool Addresses, bool HardwareAddresses);
// The first adapter's hardware address as NetBIOS reports it (twelve
// upper-case hexadecimal digits), or "".
String GetMacNetBios();
// "HEX(<count>) " and every byte as two upper-case hexadecimal digits.
AnsiString HexDump(const AnsiString& Data);
// The bytes a line-end setting stands for: "CRLF", "CR" (any case), any
// other text itself, "" nothing.
AnsiString LineEndBytes(const String& Setting);

// Start-up and finalisation of the unit: the lock of the send queues.
void InitOvUDPSUnit();
void FiniOvUDPSUnit();
TCriticalSection* UDPQueueLock();

class TOvUDPS : public TComponent {
  VANTREL_CLASS(TOvUDPS)
 public:
  explicit TOvUDPS(TComponent* AOwner);

  bool UDPActive() const { return FUDPActive; }
  VANTREL_OWN_FRAME void SetUDPActive(bool Value);
  bool UTF8() const { return FUTF8; }
  void SetUTF8(bool Value) { FUTF8 = Value; }
  const String& UDPRxPort() const { return FUDPRxPort; }
  void SetUDPRxPort(const String& Value) { FUDPRxPort = Value; }
  const String& UDPTxPort() const { return FUDPTxPort; }
  void SetUDPTxPort(const String& Value) { FUDPTxPort = Value; }
  const String& pcIP() const { return FpcIP; }
  void SetpcIP(const String& Value) { FpcIP = Value; }
  TStrings* pcIPs() { return FpcIPs; }
  // Any value re-lists the adapters.
  void SetpcIPs(TStrings* Value);
  const String& pcName() const { return FpcName; }
  // Any value re-reads the host name.
  void SetpcName(const String& Value);
  // The NetBIOS hardware address, read at the first call.
  const String& pcMAC() const;
  // Any value re-reads the hardware address of the first adapter that has
  // a gateway.
  void SetpcMAC(const String& Value);
  const String& UDPLocalIP() const { return FUDPLocalIP; }
  void SetUDPLocalIP(const String& Value) { FUDPLocalIP = Value; }
  bool UDPBroadcast() const { return FUDPBroadcast; }
  void SetUDPBroadcast(bool Value) { FUDPBroadcast = Value; }
  const String& UDPLineEndTx() const { return FUDPLineEndTx; }
  void SetUDPLineEndTx(const String& Value) { FUDPLineEndTx = Value; }
  const String& UDPLineEndRx() const { return FUDPLineEndRx; }
  void SetUDPLineEndRx(const String& Value) { FUDPLineEndRx = Value; }
  int UDPRxTimeout() const { return FUDPRxTimeout; }
  void SetUDPRxTimeout(int Value) { FUDPRxTimeout = Value; }
  String Version() const { return L"1.5"; }
  void SetVersion(const String&) {}

  // The last socket error of the worker and its description.
  int UDPError() const { return FUDPError; }
  const String& UDPErrorDesc() const { return FUDPErrorDesc; }
  // The worker now running, or nullptr.
  TUDPThread* UDPThread() const { return FUDPThread; }

  // Queues one datagram for the worker; dropped when no worker runs.
  VANTREL_LAST_ACT void UDPServerSendTo(const String& ip, const String& port, const AnsiString& data);
  // Sends from a one-shot thread of its own and reports answers through
  // OnGetPacketUDP.
  void UDPClientSendTo(const String& sIP, const String& sPort, const String& AData);

  AnsiString ConvertUTF8toWin1250(const AnsiString& Value);
  AnsiString ConvertWin1250toUTF8(const AnsiString& Value);
  void RefreshPcIP();

  // How many passes of 1 ms (messages handled in between) a stop waits for
  // the worker to end.
  static int StopWaitPasses;
  // How long (ms) a new worker waits for the workers cut loose before it on
  // its port to let go of the port, before it binds all the same.
  static int PortWaitMs;

  TOnGetPacketUDP OnGetPacketUDP;
  TOnUDPStatus OnUDPStatus;

  VANTREL_FRAME_ONLY void Loaded() override;
  // The addresses (pcIPs) and the address of the first adapter with a
  // gateway (pcIP), from one read of the adapter table.
  void ListAddresses();

 protected:
  void Destroy() override;
  virtual void DoUDPStatus();
  virtual void DoGetPacketUDP();
  virtual void DoGetPacketUDPClient();

 private:
  friend class TUDPThread;
  friend class TUDPClientThread;

  void HookOwnerForm();
  void UnhookOwnerForm();
  VANTREL_OWN_FRAME void OwnerFormClose(TObject* Sender, TCloseAction& Action);
  VANTREL_OWN_FRAME void UDPThreadTerminated(TObject* Sender);
  // Tells the worker to stop and waits the bounded time; a worker that is
  // still running then is cut loose so that it touches this service no more.
  // A worker whose call is being served (a handler of that call stops the
  // service) waits for this very call: it is cut loose at once.
  void StopWorker();
  // Cuts the worker loose and keeps its hold on its port, for a worker
  // started on the same port after it (a handler that switches the service
  // off and on again) to wait for.
  void CutLoose(TUDPThread* Worker);
  // The holds on Port of the workers cut loose that have not let go of it;
  // forgets those that have.
  std::vector<std::shared_ptr<TPortRelease>> LooseHoldsOn(const String& Port);
  // Serves a worker's call (on the GUI thread, inside the worker's
  // Synchronize) as a frame of this service: a handler that frees the
  // service ends the call there. Served marks the worker's call as served
  // meanwhile. Returns whether the service lives.
  VANTREL_OWN_FRAME bool ServeWorkerCall(bool& Served, const std::function<void()>& Call);

  std::atomic<bool> FUDPActive{false};
  bool FUTF8 = false;
  String FUDPRxPort = L"0";
  String FUDPTxPort = L"0";
  String FpcIP;
  TStringList* FpcIPs;
  String FpcName;
  mutable String FpcMAC;
  mutable bool FpcMACRead = false;
  String FUDPLocalIP = L"127.0.0.1";
  bool FUDPBroadcast = false;
  String FUDPLineEndTx;
  String FUDPLineEndRx;
  int FUDPRxTimeout = 100;

  int FUDPError = 0;
  String FUDPErrorDesc;
  String FPacketUDP, FPacketUDPHex, FPeerIP, FPeerPort, FUdpResponse;
  String FCLPacketUDP, FCLPeerIP, FCLPeerPort, FCLUdpResponse;
  TUDPThread* FUDPThread = nullptr;
  // The workers cut loose, by the port each was started on.
  struct TLooseHold {
    String Port;
    std::shared_ptr<TPortRelease> Release;
  };
  std::vector<TLooseHold> FLooseHolds;
  std::vector<TUDPClientThread*> FClientThreads;
  TCloseEvent FSavedOnFormClose;
  bool FHooked = false;
};

// One queued datagram.
class TmyData : public TObject {
  VANTREL_CLASS(TmyData)
 public:
  TmyData(const String& ip, const AnsiString& str, const String& port) : Mstr(str), Mip(ip), mPort(port) {}
  AnsiString Mstr;
  String Mip;
  String mPort;
};

// The worker of a running service.
class TUDPThread : public TThread {
  VANTREL_CLASS(TUDPThread)
 public:
  TUDPThread(bool CreateSuspended, TOvUDPS* Parent);

  // Queues a datagram (GUI thread).
  VANTREL_LAST_ACT void UdpSrvSendTo(const String& ip, const String& port, const AnsiString& data);
  // Tells the loop to end at the top of its next pass, and a worker still
  // waiting for its port not to bind.
  void Stop();
  // Cuts the worker loose from its service (GUI thread): from now on it only
  // ends.
  void Detach();
  // How many datagrams wait in the queue.
  int QueueCount();

  bool FUDPThrBroadcast = false;
  String FUDPLocalHostIP;
  String FUDPLocalPort;

 protected:
  ~TUDPThread() override;
  // Closes the socket and the event, and lets go of the port.
  void Destroy() override;
  VANTREL_LAST_ACT void Execute() override;
  VANTREL_LAST_ACT void DoTerminate() override;

 private:
  // The service's settings that one pass uses, read under the queue lock;
  // false when the worker has been cut loose.
  struct TPassSettings {
    AnsiString LineEndRx, LineEndTx;
    int RxTimeout = 1;
    bool UTF8 = false;
    bool Broadcast = false;
    bool LineMode = false;  // CR or CR LF: lines, whatever ends them
  };
  bool ReadSettings(TPassSettings& S);
  // Waits, up to the bound, until the workers cut loose before this one on
  // its port have let go of it; false when told to stop meanwhile.
  bool AwaitPort();
  // Handles one datagram: Received (taken over) when the loop received it
  // already, else received here after a wait found the socket readable.
  void ReceiveOne(const TPassSettings& S, AnsiString* Received);
  VANTREL_LAST_ACT void SendQueued(const TPassSettings& S);

  TUDPBlockSocket* FUDPSrvSock;
  TOvUDPS* FOvUDPS;  // nullptr once cut loose; changed under the queue lock
  AnsiString FUDPData;
  String FUDPPeerIP;
  std::atomic<bool> F_STOP{false};
  HANDLE FStopEvent = nullptr;  // manual-reset, set by Stop
  TStringList* FUDPSendList;
  bool FServed = false;  // the GUI thread serves a call of this worker's now
  // Released once this worker's socket is closed.
  std::shared_ptr<TPortRelease> FPortRelease = std::make_shared<TPortRelease>();
  // The holds on the port of the workers cut loose before this one, and how
  // long (ms) to wait for them; set before the start.
  std::vector<std::shared_ptr<TPortRelease>> FPortHolds;
  int FPortWaitMs = 0;
  friend class TOvUDPS;
};

// A one-shot sender that reports the answers it gets within a second.
class TUDPClientThread : public TThread {
  VANTREL_CLASS(TUDPClientThread)
 public:
  TUDPClientThread(bool CreateSuspended, TOvUDPS* Parent);
  // Cuts the thread loose from its service (GUI thread).
  void Detach() { FOvUDPS = nullptr; }
  String FRemoteIP;
  String FRemotePort;
  AnsiString FData;

 protected:
  void Execute() override;
  void DoTerminate() override;

 private:
  TOvUDPS* FOvUDPS;  // read and changed on the GUI thread only
  bool FServed = false;
};
