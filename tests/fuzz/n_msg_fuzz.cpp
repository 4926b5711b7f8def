// Fuzz target: a message body of unknown bytes read by one unpacker. The
// first byte picks the unpacker and the role (server or delta client, the
// latter set up); the rest is the body. The setup unpacker is left out: a
// setup that parses goes on to open the data files it names.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cl_main.h"
#include "g_state.h"
#include "m_buf.h"
#include "n_msg.h"
#include "n_peer.h"
#include "p_cmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static buf_t a, b;
  static bool ready;
  if (!ready) {
    ready = true;
    P_InitCommands();
    M_BufferInit(&a);
    M_BufferInit(&b);
  }
  if (!size)
    return 0;
  bool server = data[0] & 0x80;
  netgame = vtrue;
  netserver = server ? vtrue : vfalse;
  netsync = NET_SYNC_TYPE_DELTA;
  consoleplayer = server ? 0 : 2;
  CL_SetReceivedSetup(vtrue);
  N_InitPeers();
  unsigned peernum = N_PeerAdd();
  N_PeerGet(peernum)->playernum = server ? 1 : 0;

  // One TOC entry at offset 0, then the body.
  std::vector<uint8_t> packet = {0x81, 0x00, 0x05};
  packet.insert(packet.end(), data + 1, data + size);
  if (!N_PeerLoadIncoming(peernum, packet.data(), packet.size()))
    return 0;
  unsigned char type;
  if (!N_PeerLoadNextMessage(peernum, &type))
    return 0;

  int tic;
  short slot;
  unsigned int count;
  unsigned char uc, r, g, bl;
  double d;
  vboolean flag;
  int i;
  auth_level_e level;
  switch ((data[0] & 0x7F) % 17) {
  case 0: N_UnpackSync(peernum); break;
  case 1: N_UnpackPlayerMessage(peernum, &slot, &a, &b); break;
  case 2:
    if (N_UnpackPlayerPreferenceChange(peernum, &tic, &slot, &count))
      N_UnpackPlayerPreferenceName(peernum, &a);
    break;
  case 3: N_UnpackNameChange(peernum, &a); break;
  case 4: N_UnpackTeamChange(peernum, &uc); break;
  case 5: N_UnpackWSOPChange(peernum, &uc); break;
  case 6: N_UnpackBobbingChanged(peernum, &d); break;
  case 7: N_UnpackAutoaimChange(peernum, &flag); break;
  case 8: N_UnpackWeaponSpeedChange(peernum, &uc); break;
  case 9: N_UnpackColorChange(peernum, &r, &g, &bl); break;
  case 10: N_UnpackColorIndexChange(peernum, &i); break;
  case 11: N_UnpackAuthRequest(peernum, &a); break;
  case 12: N_UnpackRCONCommand(peernum, &a); break;
  case 13: N_UnpackVoteRequest(peernum, &a); break;
  case 14: N_UnpackAuthResponse(peernum, &level); break;
  case 15: N_UnpackServerMessage(peernum, &a); break;
  default: N_UnpackSync(peernum); break;
  }
  return 0;
}
