/*
 * Applies the flagged changes to the PostgreSQL databases: photo table alterations, new video
 * tables, dropping mediaserver, and dumping four databases for the new build. Each statement runs
 * as admin through su via std::system, and exit statuses are ignored. The function then always
 * runs veltindex -R all and returns 0.
 */
#include <sys/stat.h>
#include <syslog.h>

#include <cstdlib>
#include <string>

#include "migration_steps.h"
#include "shell_command.h"
#include "update_flags.h"
#include "updater_state.h"
#include "vlib/str.h"

namespace {

constexpr size_t kCommandSize = 512;

// By its full path: a shell with built-in applets would otherwise run its
// own su.
void RunAsAdmin(const char *statement) {
  // The statement sits inside a double-quoted shell argument, which is why the SQL texts below use
  // single quotes around the psql command.
  std::string command = std::string("/bin/su -l admin -c \"") + statement + "\"";
  std::system(command.c_str());
}

// The photo, download, surveillance and mail databases are dumped into the
// work volume, so that the new build can load them into its database format.
void DumpDatabases() {
  std::string folder = std::string(gszVolume) + "/.@pgsql_upgrade";
  mkdir(folder.c_str(), 0755);
  for (const char *database : {"photo", "download", "surveillance", "roundcubemail"}) {
    char command[kCommandSize];
    std::string dump = folder + "/" + database + ".sql";
    // Each dump goes to <volume>/.@pgsql_upgrade/<name>.sql, e.g. photo.sql. With -C, the dump
    // includes the command that creates the database. A command that does not fit 512 bytes is
    // skipped.
    if (UPDTFormatCommand(command, sizeof command, "/usr/velt/pgsql/bin/pg_dump -C -o -U admin %s > %s", database,
                          ShellQuoted(dump).c_str()) == 0)
      std::system(command);
  }
}

}  // namespace

int UpdatePgsqlDatabases(void) {
  // photoTables is a bit set, so the photo alterations and the video tables are chosen
  // independently. A value of 3 does both.
  if (gUpdateFlags.photoTables & kPhotoTablesPhoto) {
    RunAsAdmin("/usr/velt/pgsql/bin/psql photo -c 'ALTER TABLE photo_image ALTER timetaken TYPE varchar(64)'");
    RunAsAdmin("/usr/velt/pgsql/bin/psql photo -c 'ALTER TABLE photo_user ADD COLUMN admin bool DEFAULT false'");
  }
  if (gUpdateFlags.photoTables & kPhotoTablesVideo) {
    syslog(LOG_ERR, "Update photo db to add video tables");
    RunAsAdmin(
        "/usr/velt/pgsql/bin/psql photo -c 'CREATE TABLE video_comment(id serial NOT NULL,path text NOT NULL,name "
        "varchar(100),email varchar(128),\"comment\" text,date timestamp,updated char(1),CONSTRAINT "
        "video_comment_pkey PRIMARY KEY (id)) WITH OIDS;ALTER TABLE video_comment OWNER TO admin;'");
    RunAsAdmin(
        "/usr/velt/pgsql/bin/psql photo -c 'CREATE TABLE video_desc(id serial NOT NULL,path text NOT NULL, title "
        "text, description text,updated char(1),CONSTRAINT video_pkey PRIMARY KEY (id),CONSTRAINT video_path_key "
        "UNIQUE (path)) WITH OIDS;ALTER TABLE video_desc OWNER TO admin;'");
  }
  if (gUpdateFlags.dropMediaServerDatabase) RunAsAdmin("/usr/velt/pgsql/bin/dropdb mediaserver");
  if (gUpdateFlags.dumpDatabases) DumpDatabases();
  std::system("/usr/velt/bin/veltindex -R all");
  return 0;
}
