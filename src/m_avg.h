// Running averages: the typical size of savegames and game-state snapshots,
// so that their buffers can be reserved in one step.
#ifndef M_AVG_H
#define M_AVG_H

typedef struct avg_s {
  unsigned int count;  // data points seen
  int value;           // the current average, truncated
} avg_t;

avg_t *M_AverageNew(void);
void M_AverageInit(avg_t *avg);
int M_AverageUpdate(avg_t *avg, int new_data_point);

#endif
