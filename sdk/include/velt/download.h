// The download service's scheduler signal and settings writer.
#pragma once

inline constexpr const char *VELT_SCHEDULER_PID_FILE = "/var/run/scheduler.pid";
// Where the two download-service passwords are kept, readable by root only,
// instead of in the clear in the shared settings file.
inline constexpr const char *VELT_DOWNLOAD_SECRETS_FILE = "/usr/velt/etc/private/download.conf";

struct VELTDOWNLOADINFO {
  int enabled;
  char when[12];
  int order;
  int ulRate;
  int dlRate;
  int startPort;
  int endPort;
  int portMapEnabled;
  int seedingRatio;
  int seedingInterval;
  int enableDht;
  int dhtPort;
  int btMaxPeers;
  int btEncrypt;  // 0 "disable", 1 "auto", 2 "always"
  int maxTasks;
  int enableAmule;
  int amuleUlRate;
  int amuleDlRate;
  int amuleTcpPort;
  int amuleUdpPort;
  int amuleMaxConn;
  int amuleAutoConnect;
  int amuleEnableObfuscation;
  int amuleOutgoingObfuscation;
  int amuleOnlyObfuscation;
  int amuleAutoUpdateServer;
  int ftpMaxEnable;
  int ftpMax;
  int emailNotification;
  char rapidshareUser[64];
  char rapidsharePassword[32];
  char nzbServer[64];
  int nzbPort;
  int nzbAuth;
  char nzbUser[64];
  char nzbPassword[32];
  int nzbNumConn;
};

// Sends signal to the scheduler of "/var/run/scheduler.pid": 0 when sent,
// when no pid file exists or when the scheduler is gone; -1.
int VELTDownloadSchedulerSignal(int signal);
int VELTDownloadInfoSet(const VELTDOWNLOADINFO *info);
